-- 值的翻译
-- 四个参数：键（或键的数组）、值的对照（或对照的数组）、
--   键是不是正则表达式、值是否按单词匹配（false 时匹配整个值）
-- 注意：只有已经有键翻译的键，它的值才会被翻译

-- 一个键，一对值
ValueTranslation("isBio", "true:真", false, false)

-- 一个键，一组值
ValueTranslation("isBio", { "true:真", "false:假" }, false, false)

-- 一组键，一组值
ValueTranslation({ "isBio", "canAttack" }, { "true:真", "false:假" }, false, false)

-- 键写成正则表达式：第三个参数给 true
ValueTranslation("xxx_.*", { "true:真", "false:假" }, true, false)

-- 值按单词匹配：第四个参数给 true
ValueTranslation("movementType", { "LAND:陆地", "AIR:空中" }, false, true)
