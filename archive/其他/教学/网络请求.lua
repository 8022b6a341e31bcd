-- 创建一个网络请求
local http = Http()

-- 请求地址
http:setUrl("https://www.example.com/xxx")

-- 请求头：名字和值
http:putHeader("User-Agent", "xxx")
http:putHeader("Accept", "application/json")

-- 请求体的媒体类型
http:setMediaType("application/json")

-- 表单参数：名字 = 值
http:setParams({ name = "xxx", page = "1" })

-- JSON 参数
http:setJsonParams('{"键":"值"}')

-- 上传文件：参数名和文件的绝对路径
http:setFileParams("file", "/sdcard/xxx.txt")

-- 请求方式：GET、POST 等
http:setMethod("POST")

-- 读取超时（毫秒）
http:setReadTime(10000)

-- 连接超时（毫秒）
http:setConnectTime(10000)

-- 发送请求：回答到了以后调用结果函数
-- header：回答的响应头
-- body：回答的正文（文本）
-- code：状态码，例如 200；没有回答时为空（nil）
http:call(function(header, body, code)
  if code == 200 then
    Log(body)
  end
end)

-- 也可以再给一个错误函数：请求失败（连不上、超时）时调用
-- error：错误信息
Http():setUrl("https://www.example.com/xxx"):call(function(header, body, code)
  Log(code)
end, function(error)
  Log("请求失败：" .. error)
end)
