// The page's words in Chinese (the default) and English. The language is
// chosen by ?lang=en or the language button, and kept in the browser.
const words = {
  zh: {
    files: "文件", save: "保存", saved: "已保存", saving: "正在保存…", translate: "翻译",
    toChinese: "译为中文", toEnglish: "译为英文", autoTranslate: "自动翻译", details: "说明",
    definition: "定义", definitionTitle: "转到定义 (F12)", references: "引用", merged: "合并视图", check: "检查整个模组",
    problems: "问题", thisFile: "本文件", wholeMod: "整个模组", noProblems: "没有问题",
    checking: "正在检查…", close: "关闭", language: "English", connecting: "正在连接语言服务器…",
    connected: "已连接", disconnected: "连接已断开，正在重连…", openAFile: "从文件列表中打开一个单位文件",
    changedOnDisk: "文件 {path} 在打开后已被其他程序修改。仍要用编辑器中的内容覆盖它吗？",
    saveFailed: "保存失败：{why}", openFailed: "无法打开 {path}：{why}", unsaved: "有未保存的修改",
    closeUnsaved: "{path} 有未保存的修改，仍要关闭吗？", notOffered: "语言服务器不提供此功能",
    fix: "修复", noDetails: "此处没有说明", mergedOf: "{path} 的合并视图", filter: "筛选文件",
    hints: "中文提示", noReferences: "没有找到引用", renameTo: "新名称：",
    undo: "撤销", redo: "重做", search: "查找", rename: "改名", more: "更多", pictures: "图片",
    undoTitle: "撤销 (Ctrl-Z)", redoTitle: "重做 (Ctrl-Y)", searchTitle: "查找和替换 (Ctrl-F)", renameTitle: "在整个模组中改名 (F2)",
    renameGo: "改名", notText: "不是 UTF-8 文本，不能在这里编辑", notFound: "文件已不存在",
    unauthorized: "服务器已重新启动，这个页面的授权已失效", pictureFailed: "无法显示图片 {path}",
    drafts: "未保存的修改", draftsFound: "上次编辑时有修改没有保存，已由服务器留存：",
    restore: "恢复", discard: "丢弃", restarted: "服务器已重新启动，已重新连接；未保存的修改仍在页面中",
    moved: "服务器已在新地址重新启动：请打开终端里打印的新地址，未保存的修改会在那里提供恢复",
    noMatch: "没有名称相符的文件", noFiles: "这里没有可以编辑的文件",
    unitTable: "单位表", graph: "本单位的关系图",
    tableTitle: "单位表", unitsShown: "{n} / {all} 个单位", filterUnits: "筛选单位", loading: "正在读取…",
    readFailed: "无法读取：{why}", valueFrom: "来自 {where}", noValue: "无法算出：{why}",
    graphOf: "{path} 的关系图", modGraph: "整个模组的关系图", graphLegend: "红色虚线：缺失的文件或单位",
    col_name: "名称", col_display_name: "显示名称", col_file: "文件", col_tech_level: "科技等级",
    col_build_seconds: "建造时间（秒）", col_max_hp: "最大生命值", col_armour: "护甲", col_speed: "移动速度",
    col_range: "射程", col_dps: "每秒伤害", col_builds: "可建造", col_built_by: "建造者", col_price: "价格 {resource}",
  },
  en: {
    files: "Files", save: "Save", saved: "Saved", saving: "Saving…", translate: "Translate",
    toChinese: "To Chinese", toEnglish: "To English", autoTranslate: "Auto translate", details: "Info",
    definition: "Go to", definitionTitle: "Go to definition (F12)", references: "References", merged: "Merged view", check: "Check the whole mod",
    problems: "Issues", thisFile: "This file", wholeMod: "Whole mod", noProblems: "No problems",
    checking: "Checking…", close: "Close", language: "中文", connecting: "Connecting to the language server…",
    connected: "Connected", disconnected: "Disconnected, reconnecting…", openAFile: "Open a unit file from the file list",
    changedOnDisk: "{path} was changed by another program since it was opened. Overwrite it with the editor's text?",
    saveFailed: "Save failed: {why}", openFailed: "Cannot open {path}: {why}", unsaved: "Unsaved changes",
    closeUnsaved: "{path} has unsaved changes. Close it anyway?", notOffered: "The language server does not offer this",
    fix: "Fix", noDetails: "No details here", mergedOf: "Merged view of {path}", filter: "Filter files",
    hints: "Chinese hints", noReferences: "No references found", renameTo: "New name:",
    undo: "Undo", redo: "Redo", search: "Find", rename: "Rename", more: "More", pictures: "Pictures",
    undoTitle: "Undo (Ctrl-Z)", redoTitle: "Redo (Ctrl-Y)", searchTitle: "Find and replace (Ctrl-F)", renameTitle: "Rename across the mod (F2)",
    renameGo: "Rename", notText: "not UTF-8 text, cannot be edited here", notFound: "the file is gone",
    unauthorized: "the server was restarted; this page is no longer let in", pictureFailed: "Cannot show the picture {path}",
    drafts: "Unsaved changes", draftsFound: "Changes from the last session were not saved; the server kept them:",
    restore: "Restore", discard: "Discard", restarted: "The server restarted and the page reconnected; unsaved changes are still here",
    moved: "The server restarted at a new address: open the address printed in the terminal to restore unsaved changes there",
    noMatch: "No file has a matching name", noFiles: "No file to edit here",
    unitTable: "Unit table", graph: "Graph of this unit",
    tableTitle: "Units", unitsShown: "{n} of {all} units", filterUnits: "Filter units", loading: "Reading…",
    readFailed: "Cannot read: {why}", valueFrom: "from {where}", noValue: "Cannot be worked out: {why}",
    graphOf: "Graph of {path}", modGraph: "Graph of the whole mod", graphLegend: "Red and dashed: a missing file or unit",
    col_name: "name", col_display_name: "displayed name", col_file: "file", col_tech_level: "tech level",
    col_build_seconds: "build time (s)", col_max_hp: "maxHp", col_armour: "armour", col_speed: "speed",
    col_range: "range", col_dps: "damage per second", col_builds: "builds", col_built_by: "built by", col_price: "price {resource}",
  },
};

function chosenLanguage() {
  const asked = new URLSearchParams(location.search).get("lang");
  if (asked === "en" || asked === "zh") return asked;
  try {
    const kept = localStorage.getItem("unitpack-lang");
    if (kept === "en" || kept === "zh") return kept;
  } catch (_) { /* storage may be off */ }
  return "zh";
}

export const lang = chosenLanguage();

export function t(name, values = {}) {
  const text = words[lang][name] ?? words.zh[name] ?? name;
  return text.replace(/\{(\w+)\}/g, (_, k) => values[k] ?? "");
}

export function switchLanguage() {
  const next = lang === "zh" ? "en" : "zh";
  try { localStorage.setItem("unitpack-lang", next); } catch (_) { /* storage may be off */ }
  const url = new URL(location.href);
  url.searchParams.set("lang", next);
  location.href = url.toString();
}
