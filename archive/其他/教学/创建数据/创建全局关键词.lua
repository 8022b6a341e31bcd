-- 全局关键词：在所有节点里都会提示

-- 不带参数：按下提示键时显示
local kw = GlobalKeyWord()

-- 带 true：自动弹出提示
local kw2 = GlobalKeyWord(true)

-- 带触发前缀和 true：输入前缀以后自动弹出
local kw3 = GlobalKeyWord("xxx:", true)

-- 一个文本：插入的文本
kw:add("内容")

-- 两个文本：标题和插入的文本
kw:add("标题", "内容")

-- 三个文本：标题、提示和插入的文本
kw:add("标题", "提示", "内容")

-- 也可以添加一个对象形式的关键词记录，或者它们的数组
kw:add("{'title':'标题','tip':'提示','text':'内容','icon':'f','tag':'a'}")
