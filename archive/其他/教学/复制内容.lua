-- 把文本复制到剪贴板
copy("内容")

-- 例：复制当前编辑器里的全部文本
copy(Editor():getText())
