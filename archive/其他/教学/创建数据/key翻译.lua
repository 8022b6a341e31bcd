-- 键的翻译：英文和中文一一对应，翻译行时互相替换
KeyTranslation("name", "名称")

-- 键里有可变的部分时，第三个参数给 true，可变的部分写 .*
-- 例：text_en、text_ru 等都翻译成 文字_en、文字_ru
KeyTranslation("text_.*", "文字_.*", true)
