-- 取得当前打开的代码编辑器
local editor = Editor()

-- 替换编辑器里的全部文本
editor:setText("内容")

-- 取得编辑器里的全部文本
local text = editor:getText()

-- 设置格式提示
editor:setFormatTip("xxx")

-- 滚动时固定行号栏
editor:setPinLineNumber(true)

-- 第一行的行号始终可见
editor:setFirstLineNumberAlwaysVisible(true)

-- 光标闪烁的周期（毫秒）
editor:setCursorBlinkPeriod(500)

-- 启用连字
editor:setLigatureEnabled(false)

-- 高亮光标所在的代码块
editor:setHighlightCurrentBlock(true)

-- 选中文本时粘住选区
editor:setStickyTextSelection(true)

-- 高亮光标所在的行
editor:setHighlightCurrentLine(true)

-- 代码块竖线的宽度
editor:setBlockLineWidth(1.0)

-- 自动换行
editor:setWordwrap(true)

-- 自动换行，第二个开关：换行时不拆开单词
editor:setWordwrap(true, true)

-- 光标移动动画
editor:setCursorAnimationEnabled(true)

-- 显示滚动条
editor:setScrollBarEnabled(true)

-- 显示行号面板
editor:setDisplayLnPanel(true)

-- 允许硬件加速绘制
editor:setHardwareAcceleratedDrawAllowed(true)

-- 行与行之间额外空白的倍数
editor:setVerticalExtraSpaceFactor(0.5)

-- 基础显示模式（文本很长时更快）
editor:setBasicDisplayMode(false)

-- 制表符的宽度（空格数）
editor:setTabWidth(4)

-- 需要时拦截外层的横向滚动
editor:setInterceptParentHorizontalScrollIfNeeded(true)

-- 高亮成对的括号
editor:setHighlightBracketPair(true)

-- 允许撤销
editor:setUndoEnabled(true)

-- 分隔线两侧的边距：一个值
editor:setDividerMargin(10)

-- 分隔线两侧的边距：左、右两个值
editor:setDividerMargin(10, 10)

-- 行号左边的边距
editor:setLineNumberMarginLeft(5)

-- 分隔线的宽度
editor:setDividerWidth(2)

-- 文字的横向缩放
editor:setTextScaleX(1.0)

-- 文字的字间距
editor:setTextLetterSpacing(0.0)

-- 光标的宽度
editor:setCursorWidth(2)

-- 标记编辑器正在排版（排版时暂停绘制）
editor:setLayoutBusy(false)

-- 是否可以编辑
editor:setEditable(true)

-- 是否可以双指缩放
editor:setScalable(true)

-- 是否弹出软键盘
editor:setSoftKeyboardEnabled(true)

-- 接上硬件键盘时不弹出软键盘
editor:setDisableSoftKbdIfHardKbdAvailable(true)

-- 显示行号
editor:setLineNumberEnabled(true)
