-- 创建一个对话框：标题和内容
local dialog = diaLogs("标题", "内容")

-- 设置按钮：只给文字时，点按钮只会关闭对话框
dialog:setButton1("按钮1")

-- 设置按钮并给一个函数：点按钮时运行这个函数
dialog:setButton2("复制", function()
  Copy("内容")
  Toast("已复制")
end)

-- 第三个按钮
dialog:setButton3("关闭")

-- 把内容当作 HTML 显示
dialog:setHtmlLoad(true)

-- 不允许用返回键或点对话框外面关闭
dialog:setPopupClosable(false)

-- 显示对话框
dialog:show()

-- 每个设置都返回对话框本身，所以可以连着写
diaLogs("标题", "<b>内容</b>")
  :setHtmlLoad(true)
  :setButton1("确定", function()
    Toast("点了确定")
  end)
  :setButton3("取消")
  :show()
