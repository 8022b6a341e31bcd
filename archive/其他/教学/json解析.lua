-- 解析 JSON 文本
-- 示例 JSON：
--[[
{
  "文本": "xxx",
  "整数": 10,
  "小数": 1.5,
  "布尔值": true,
  "数组": ["xxx", false, 1, 2.5, {"键": "值"}],
  "对象": {"键": "值"}
}
]]
local text = '{"文本":"xxx","整数":10,"小数":1.5,"布尔值":true,"数组":["xxx",false,1,2.5,{"键":"值"}],"对象":{"键":"值"}}'

-- 解析成 JSON 对象；文本不是 JSON 对象时没有结果（nil）
local json = JSONObject(text)

-- 读取文本
local s = json:getString("文本")

-- 读取整数
local i = json:getInt("整数")

-- 读取小数
local d = json:getDouble("小数")

-- 读取布尔值
local b = json:getBoolean("布尔值")

-- 读取数组，再按下标读取其中的元素（下标从 0 开始）
local array = json:getJSONArray("数组")
local first = array:getString(0)
local second = array:getBoolean(1)
local third = array:getInt(2)
local fourth = array:getDouble(3)
local fifth = array:getJSONObject(4)

-- 读取嵌套的对象
local object = json:getJSONObject("对象")
local value = object:getString("键")

-- 带默认值的写法：读不到这个键时返回默认值
local s2 = json:getString("没有的键", "默认文本")
local b2 = json:getBoolean("没有的键", false)
local i2 = json:getInt("没有的键", 0)
local l2 = json:getLong("没有的键", 0)
local d2 = json:getDouble("没有的键", 0.0)
