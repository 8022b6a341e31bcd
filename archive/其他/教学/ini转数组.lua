-- 把编辑器里的文本解析成节点和键的数组
-- 示例文本（两个节点，每个节点三个键）：
--[[
[core]
name: xxx
price: 100
maxHp: 200

[graphics]
image: xxx.png
total_frames: 1
image_shadow: NONE
]]

-- 取得当前编辑器的全部文本
local text = Editor():getText()

-- 解析成数组
local ini = iniArray(text)

-- 注意：同一个节点出现两次，或同一个节点里同一个键出现两次，
-- 解析都会失败，iniArray 不返回结果（nil）
if ini == nil then
  Toast("解析失败：有重复的节点或重复的键")
end

-- 判断有没有某个节点（节点名要带方括号）
local hasCore = ini:contains("[core]")

-- 判断某个节点里有没有某个键（节点不存在时也返回 false）
local hasName = ini:contains("[core]", "name")

-- 取得某个节点的全部键和值
local core = ini:get("[core]")

-- 取得某个节点里某个键的值
local name = ini:get("[core]", "name")
