-- 获取宿主编辑器的版本号
-- 版本号是一个整数（例如 53），不是版本名（例如 "2.30.3"）
-- 比较新旧版本时请用版本号
local code = getAppVersion()

-- 例：版本号大于 52 时使用新的写法
if getAppVersion() > 52 then
  Toast("新版本：" .. code)
else
  Toast("旧版本：" .. code)
end
