// Pictures: what kind of file a path is, the picture a value such as
// `image: tank.png` names (beside the unit file, or from the mod's root with
// ROOT:), and its preview: on hover, and on a tap that puts the cursor on
// the value (a touch screen has no hover) or moves it there.
import {StateField} from "@codemirror/state";
import {EditorView, hoverTooltip, showTooltip} from "@codemirror/view";
import {t} from "./i18n.js";

const PICTURE = /\.(png|jpe?g|gif|bmp|webp)$/i;
const SOUND = /\.(ogg|wav|mp3|flac)$/i;
const UNIT = /\.(ini|template)$/i;

export function fileKind(path) {
  if (UNIT.test(path)) return "unit";
  if (PICTURE.test(path)) return "picture";
  if (SOUND.test(path)) return "sound";
  return "other";
}

export function pictureUrl(path) { return "/api/raw?path=" + encodeURIComponent(path); }

// The mod path of the picture a value names, written in the file `from`;
// null when it names none of the mod's pictures.
export function pictureOfValue(value, from, paths) {
  let name = value.trim();
  if (!PICTURE.test(name)) return null;
  let base = from.split("/").slice(0, -1);
  if (/^ROOT:/i.test(name)) { name = name.slice(5); base = []; } else if (/^[A-Z]+:/.test(name)) return null;
  const parts = [...base];
  for (const part of name.replace(/\\/g, "/").split("/")) {
    if (part === "..") parts.pop(); else if (part && part !== ".") parts.push(part);
  }
  const wanted = parts.join("/").toLowerCase();
  return paths.find((p) => p.toLowerCase() === wanted) ?? null;
}

// The value under `pos` when it names a picture: {path, from, to}.
function pictureAt(state, pos, resolve) {
  const line = state.doc.lineAt(pos);
  const colon = line.text.indexOf(":");
  if (colon < 0 || pos - line.from <= colon) return null;
  const path = resolve(line.text.slice(colon + 1).replace(/#.*$/, ""));
  return path ? {path, from: line.from + colon + 1, to: line.to} : null;
}

// A picture with its size in pixels and bytes under it.
export function picturePreview(path, bytes, className = "picture") {
  const box = document.createElement("figure");
  box.className = className;
  box.dataset.path = path;
  const img = document.createElement("img");
  img.alt = path;
  img.src = pictureUrl(path);
  const caption = document.createElement("figcaption");
  caption.textContent = path.split("/").pop();
  img.onload = () => {
    const size = bytes == null ? "" : " · " + (bytes < 10240 ? `${bytes} B` : `${Math.round(bytes / 1024)} KB`);
    caption.textContent = `${path.split("/").pop()} · ${img.naturalWidth}×${img.naturalHeight}${size}`;
  };
  img.onerror = () => { caption.textContent = t("pictureFailed", {path}); };
  box.append(img, caption);
  return box;
}

// Hover and tap previews of the pictures a file's values name.
// `resolve(value)` gives the mod path of the picture, `sizeOf(path)` its bytes.
export function pictureTips(resolve, sizeOf) {
  const tooltip = (found) => ({
    pos: found.from, end: found.to, above: false,
    create: () => ({dom: picturePreview(found.path, sizeOf(found.path), "picture cm-picture-tip")}),
  });
  const tapped = StateField.define({
    create: () => null,
    update(value, tr) {
      if (tr.docChanged) return null;
      if (!tr.selection) return value;
      const found = pictureAt(tr.state, tr.state.selection.main.head, resolve);
      return found ? tooltip(found) : null;
    },
    provide: (field) => showTooltip.from(field),
  });
  return [
    tapped,
    hoverTooltip((view, pos) => {
      const found = pictureAt(view.state, pos, resolve);
      return found ? tooltip(found) : null;
    }, {hoverTime: 350}),
    EditorView.baseTheme({".cm-picture-tip img": {maxWidth: "min(60vw, 240px)", maxHeight: "30vh"}}),
  ];
}
