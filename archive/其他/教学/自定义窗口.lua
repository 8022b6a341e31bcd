--[[
写给 AI 助手：

下面是一套用来写弹出窗口的工具。接下来用户会请你写一个窗口，请遵守这些规则：

1. 只使用本文件里出现过的操作，不要自己编造方法名或参数。
2. 代码尽量短：一个窗口写在一处，不要拆成很多函数，不要写多余的注释。
3. 默认值不用写：本文件里标了默认值的设置，和默认值相同时就省掉。
4. 视图默认的大小是包住内容（-2），默认在父视图里居中；只有需要别的大小或位置时才设置。
5. 窗口以白色为主：背景用白色或很浅的颜色，文字用深色，只用一两种强调色。
6. 视图只能通过窗口自己的内容、窗口和根视图操作放进窗口里。

读完以上规则后，请先回复“已阅读规则”，然后等用户告诉你要写什么窗口。
]]

-- ================= 深色模式 =================

-- 手机是不是处在深色模式（true / false）
local dark = isDark()

-- ================= 弹出窗口 =================

local popup = PopupWindow()

-- ----- 颜色 -----

-- 窗口的背景颜色
popup:setBackgroundColor("#FFFFFF")

-- 阴影的颜色
popup:setShadowColor("#33000000")

-- 窗口后面遮罩的颜色
popup:setDimColor("#66000000")

-- ----- 位置 -----
-- 用字母表示：l 左，r 右，t 上，b 下，c 居中，cv 垂直居中，ch 水平居中，可以组合

popup:setGravity("c")
popup:setGravity("lt")
popup:setGravity("rb")
popup:setGravity("cv")
popup:setGravity("ch")

-- ----- 行为开关（后面写的是默认值）-----

-- 文字可以选中复制（默认 false）
popup:setTextSelectable(false)

-- 可以关闭（默认 true）
popup:setClosable(true)

-- 内容当作 HTML（默认 false）
popup:setHtml(false)

-- 点窗口外面关闭（默认 true）
popup:setOutsideTouchClose(true)

-- 监听窗口外面的点击（默认 false）
popup:setOutsideTouchListen(false)

-- 按返回键关闭（默认 true）
popup:setBackKeyClose(true)

-- 点击穿透到下面的界面（默认 false）
popup:setTouchThrough(false)

-- 使用锚点视图的高度（默认 false）
popup:setUseAnchorHeight(false)

-- 放不下时自动适应空间（默认 true）
popup:setFitToSpace(true)

-- 背景模糊（默认 false）
popup:setBlurBackground(false)

-- 裁剪超出窗口的视图（默认 true）
popup:setClipViews(true)

-- 弹出键盘时自动调整（默认 true）
popup:setKeyboardAdapt(true)

-- ----- 标题和内容 -----

-- 标题
popup:setTitle("标题")

-- 普通文字内容
popup:setMessage("内容")

-- HTML 内容
-- 可用的标签：<b> <i> <u> <s> <big> <small> <sup> <sub> <font color="#FF0000"> <p> <br> <h1> 到 <h6>
--   <a href="..."> <img src="..."> <ul> <li> <blockquote> <tt> <strike> <del>
popup:setHtmlMessage("<b>内容</b><br><font color=\"#FF0000\">红色</font>")

-- ----- 优先级 -----
-- 0 低，1 中，2 最先显示
popup:setPriority(0)
popup:setPriority(1)
popup:setPriority(2)

-- ----- 取得内置的视图 -----

local titleView = popup:getTitleView()
local messageView = popup:getMessageView()
local button1View = popup:getButtonView(1)

-- ----- 按钮 -----

-- 三个按钮：文字和点击时运行的函数
popup:setButton1("确定", function()
  Toast("确定")
end)
popup:setButton2("取消", function()
  popup:dismiss()
end)
popup:setButton3("更多", function()
  Toast("更多")
end)

-- 第二种写法：函数会拿到按钮视图
popup:setButton1View("确定", function(view)
  view:setText("已确定")
end)

-- ----- 放进窗口的视图 -----

local content = LinearLayout()

-- 窗口的内容视图
popup:setContentView(content)

-- 在窗口上面再加一个视图
popup:addView(TextView())

-- 用一个视图替换整个窗口
popup:setView(content)

-- 在内置对话框的根视图里加一个视图
popup:addRootView(TextView())

-- 用一个视图替换内置对话框的根视图
popup:setRootView(content)

-- ----- 显示和关闭 -----

-- 显示
popup:show()

-- 在指定位置显示（x，y）
popup:showAt(0, 100)

-- 关闭
popup:dismiss()

-- 带动画关闭
popup:dismiss(true)

-- 阴影的高度
popup:setElevation(10)

-- ================= 15 种视图 =================

local imageView = ImageView()
local button = Button()
local editText = EditText()
local textView = TextView()
local frameLayout = FrameLayout()
local horizontalScrollView = HorizontalScrollView()
local scrollView = ScrollView()
local linearLayout = LinearLayout()
local checkBox = CheckBox()
local radioButton = RadioButton()
local progressBar = ProgressBar()
local seekBar = SeekBar()
local view = View()
local switch = Switch()
local drawable = GradientDrawable()

-- ================= 所有视图都有的操作 =================

-- 宽和高：-1 填满父视图，-2 包住内容，更大的数是 dp 大小
view:setWidth(-1)
view:setHeight(-2)
view:setWidth(120)

-- 权重
view:setWeight(1)

-- 外边距：分别设置
view:setMarginLeft(10)
view:setMarginTop(10)
view:setMarginRight(10)
view:setMarginBottom(10)

-- 外边距：一起设置（左、上、右、下）
view:setMargin(10, 10, 10, 10)

-- 内边距：分别设置
view:setPaddingLeft(8)
view:setPaddingTop(8)
view:setPaddingRight(8)
view:setPaddingBottom(8)

-- 内边距：一起设置（左、上、右、下）
view:setPadding(8, 8, 8, 8)

-- 背景颜色
view:setBackgroundColor("#FFFFFF")

-- 点击
view:setOnClick(function(v)
  Toast("点击")
end)

-- 长按：返回 true 表示这次长按已经处理完
view:setOnLongClick(function(v)
  Toast("长按")
  return true
end)

-- ================= 文字视图 =================
-- TextView、Button、EditText、CheckBox、RadioButton、Switch 都可以用

textView:setText("内容")
textView:setTextColor("#333333")
textView:setTextSize(16)
textView:setBold(true)
textView:setItalic(false)

-- ================= 按钮 =================

button:setText("按钮")

-- 圆角
button:setRadius(8)

-- ================= 输入框 =================

editText:setHint("请输入")
editText:setHintColor("#999999")

-- 输入类型：text 文本，number 数字，phone 电话，email 邮箱，date 日期，time 时间，
--   decimal 小数，password 密码
editText:setInputType("text")
editText:setInputType("number")
editText:setInputType("phone")
editText:setInputType("email")
editText:setInputType("date")
editText:setInputType("time")
editText:setInputType("decimal")
editText:setInputType("password")

-- 输入过滤：允许的字符和禁止的字符
editText:setInputFilter("0123456789", " ")

-- 文字改变时运行
editText:setOnTextChanged(function(text)
  Log(text)
end)

-- ================= 图片 =================

-- 图片地址
imageView:setImageUrl("https://www.example.com/xxx.png")

-- 缩放方式
imageView:setScaleType("fitCenter")

-- ================= 线性布局 =================

-- 方向：vertical 竖向，horizontal 横向
linearLayout:setOrientation("vertical")

-- 权重总和
linearLayout:setWeightSum(3)

-- ================= 复选框、单选按钮、开关 =================

checkBox:setChecked(true)
checkBox:setCheckedColor("#259939")
checkBox:setOnCheckedChange(function(v, checked)
  Log(checked)
end)

radioButton:setChecked(false)
radioButton:setCheckedColor("#259939")
radioButton:setOnCheckedChange(function(v, checked)
  Log(checked)
end)

switch:setChecked(true)
switch:setCheckedColor("#259939")
switch:setOnCheckedChange(function(v, checked)
  Log(checked)
end)

-- 开关的轨道颜色和圆点颜色：打开时、关闭时
switch:setTrackColor("#259939", "#CCCCCC")
switch:setThumbColor("#FFFFFF", "#F0F0F0")

-- 开关的对齐
switch:setGravity("r")

-- ================= 进度条 =================

progressBar:setProgress(50)
progressBar:setMax(100)
progressBar:setProgressText("50%")
progressBar:setProgressColor("#259939")
progressBar:setProgressBackgroundColor("#EEEEEE")
progressBar:setProgressHeight(8)

-- ================= 拖动条 =================

seekBar:setMax(100)
seekBar:setProgress(30)
seekBar:setTrackColor("#259939")
seekBar:setThumbColor("#259939")

-- 进度改变时运行：进度，是不是用户拖动的
seekBar:setOnProgressChanged(function(progress, fromUser)
  Log(progress)
end)

-- ================= 渐变图形 =================

-- 形状：RECTANGLE 矩形，OVAL 椭圆，LINE 线，RING 环
drawable:setShape("RECTANGLE")
drawable:setShape("OVAL")
drawable:setShape("LINE")
drawable:setShape("RING")

-- 颜色
drawable:setColor("#FFFFFF")

-- 渐变类型：LINEAR_GRADIENT 线性，SWEEP_GRADIENT 扫描，RADIAL_GRADIENT 放射
drawable:setGradientType("LINEAR_GRADIENT")
drawable:setGradientType("SWEEP_GRADIENT")
drawable:setGradientType("RADIAL_GRADIENT")

-- 渐变方向：BL_TR、BOTTOM_TOP、BR_TL、LEFT_RIGHT、RIGHT_LEFT、TL_BR、TOP_BOTTOM、TR_BL
drawable:setOrientation("BL_TR")
drawable:setOrientation("BOTTOM_TOP")
drawable:setOrientation("BR_TL")
drawable:setOrientation("LEFT_RIGHT")
drawable:setOrientation("RIGHT_LEFT")
drawable:setOrientation("TL_BR")
drawable:setOrientation("TOP_BOTTOM")
drawable:setOrientation("TR_BL")

-- 渐变的颜色
drawable:setColors({ "#0ADFE4", "#259939" })

-- 圆角：一个值
drawable:setCornerRadius(8)

-- 圆角：八个值（左上、右上、右下、左下，每个角两个值）
drawable:setCornerRadii({ 8, 8, 8, 8, 0, 0, 0, 0 })

-- 描边：宽度和颜色
drawable:setStroke(2, "#259939")

-- 虚线描边：宽度、颜色、每段的长度、间隔
drawable:setStroke(2, "#259939", 6, 4)

-- 透明度：0 到 255
drawable:setAlpha(255)

-- 大小
drawable:setSize(100, 100)

-- 渐变的中心（x，y，0 到 1）
drawable:setGradientCenter(0.5, 0.5)

-- 抖动
drawable:setDither(true)
