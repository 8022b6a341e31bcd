-- 把一段文本当作脚本代码运行
runCode('Toast("内容")')

-- 运行宿主编辑器自己的脚本：给出文件名（例：init，应用公告）
runScript("init")

-- 运行配置包里的模块：给出它在配置包里的路径（例：入口模块 main）
runModule("main")

-- 读取配置包里的文件，得到它的全部文本
local text = readZipFile("其他/使用方法.txt")

-- 读取手机上的文件：给出绝对路径
local local_text = readFile("/sdcard/xxx.txt")
