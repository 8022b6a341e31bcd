-- 关键词高亮
-- 四个样式开关：粗体、斜体、删除线、下划线
local highlight = CodeHighlight(true, false, false, false)

-- 深色主题下的颜色
highlight:setDarkTheme("#0ADFE4", "0")

-- 浅色主题下的颜色
highlight:setLightTheme("#259939", "0")

-- 添加一组要高亮的词
highlight:add({ "xxx", "yyy" })

-- 添加一个正则表达式：第二个参数给 true
-- 例：高亮 self. 后面跟着任意文字和一个空格
highlight:add("self\\..* ", true)
