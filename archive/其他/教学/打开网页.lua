-- 用浏览器打开一个网页
openUrl("https://www.example.com/")
