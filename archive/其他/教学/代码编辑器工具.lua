-- 代码编辑器工具：对行、光标和选区的操作
local utils = EditorUtils()

-- ===== 错误标记 =====

-- 在第 1 行标记错误
utils:setError(1)

-- 在第 1 行标记错误，带标题和内容
utils:setError(1, "标题", "内容")

-- 在第 1 到第 5 行标记错误
utils:setError(1, 5)

-- 在第 1 到第 5 行标记错误，带标题和内容
utils:setError(1, 5, "标题", "内容")

-- 清除全部错误标记
utils:clearError()

-- ===== 翻译行 =====
-- 语言代码：0 自动（Auto），1 英文（En），2 中文（Ch）

-- 翻译光标所在的行
utils:translationLine(0)

-- 把第 3 行翻译成英文
utils:translationLine(3, 1)

-- 把第 1 到第 10 行翻译成中文
utils:translationLine(1, 10, 2)

-- ===== 读取行和位置 =====

-- 第 1 行的文本
local line = utils:getLineText(1)

-- 选区开始的行和结束的行
local leftLine = utils:getLeftLine()
local rightLine = utils:getRightLine()

-- 选区开始的列和结束的列
local leftColumn = utils:getLeftColumn()
local rightColumn = utils:getRightColumn()

-- 选区开始和结束在全文里的位置
local left = utils:getLeft()
local right = utils:getRight()

-- 有没有选中文本
local selected = utils:isSelected()

-- 选中的行的文本
local selectLines = utils:getSelectLineText()

-- 选中的文本
local selectText = utils:getSelectText()

-- ===== 键和值 =====

-- 光标所在行的键和值
local key = utils:getKey()
local value = utils:getValue()

-- 第 3 行的键和值
local key3 = utils:getKey(3)
local value3 = utils:getValue(3)

-- ===== 判断行 =====

-- 第 1 行是不是节点（[core] 这样的行）
local isNode = utils:isNode(1)

-- 第 1 行是不是注释
local isNotes = utils:isNotes(1)

-- ===== 移动光标 =====

-- 移到第 1 行行首
utils:moveCursor(1)

-- 移到第 1 行第 5 列
utils:moveCursor(1, 5)

-- 移到全文的第 100 个字符
utils:moveCursor(100, true)

-- 向上、下、左、右移动：方向和步数
utils:moveCursor("up", 1)

-- ===== 选中 =====
--[[
-- 选中第 1 行
utils:setSelectionRegion(1)

-- 选中第 1 到第 5 行
utils:setSelectionRegion(1, 5)

-- 选中第 1 行第 2 列到第 1 行第 8 列
utils:setSelectionRegion(1, 2, 8)

-- 选中第 1 行第 2 列到第 3 行第 4 列
utils:setSelectionRegion(1, 2, 3, 4)

-- 按全文的位置选中：从第 10 个字符到第 20 个字符
utils:setSelectionRegion(10, 20, true)

-- 全选
utils:setSelectionRegion()
]]

-- ===== 替换行 =====

-- 替换光标所在行
utils:setLineText("内容")

-- 替换第 3 行
utils:setLineText(3, "内容")

-- 用一段文本替换第 3 到第 5 行
utils:setLineText(3, 5, "内容")

-- ===== 粘贴 =====

-- 在光标处粘贴文本
-- utils:pasteText("内容")

-- ===== 注释 =====

-- 注释或取消注释光标所在行（自动判断）
utils:annotation()

-- 注释或取消注释第 1 到第 5 行（自动判断）
utils:annotation(1, 5)

-- 强制注释光标所在行：true 注释，false 取消注释
utils:annotation(true)

-- 强制注释第 1 到第 5 行
utils:annotation(1, 5, true)
