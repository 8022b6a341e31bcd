// 全局/shared: the images the game carries itself, which a unit file names
// as SHARED:<name>.png. Typing "SHARED:" lists them, each with its picture
// from the archive's shared/ folder as icon.
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

// In ascending code-point order, as the game lists them.
constexpr const char* kSharedImages[] = {
    "area_guide",
    "beam1",
    "beam1_end",
    "beam1_start",
    "beam2",
    "beam3",
    "blank",
    "cone_inverted_normal_128",
    "debug_marker",
    "experimental_tank_turret",
    "experimental_tank_turret2",
    "experimental_tank_turret3",
    "foot",
    "glow_green",
    "glow_sharp",
    "icon_attack_point",
    "icon_build",
    "icon_downgrade",
    "icon_nuke_stockpile",
    "icon_off",
    "icon_on",
    "icon_sell_top",
    "icon_upgrade",
    "icon_upgrade_top",
    "large_turret",
    "leg",
    "light_25",
    "light_50",
    "lighting_charge",
    "lighting_charge2",
    "lightning_shock",
    "mammoth_tank_turret",
    "mega_tank_turret",
    "mega_tank_turret2",
    "nano_turret",
    "ripple",
    "ripple_normal_128",
    "shockwave_normal_128",
    "small_laser_turret",
    "small_laser_turretT2",
    "spark",
    "turret_artillery_large",
    "turret_large_laser",
    "turret_main",
    "turret_missile",
    "turret_small",
    "white_pixel",
};

}  // namespace

void runShared(Host& host) {
  auto& g = host.globals();
  g.define("jsonkey", 1, [](const Args& a) -> Value {
    const std::string name = a.at(0).get<std::string>();
    return host::JsonKeyWord()
        .setText(name + ".png")
        .setTitle(name)
        .setTip("SHARED:" + name)
        .setIcon(host::pictureIcon("shared/" + name + ".png"))
        .setVersion("游戏内部资源")
        .setPriority(10)
        .toJson();
  });
  auto set = host.registry().globalKeyWord("SHARED:", true);
  for (const char* name : kSharedImages) set.add(g.call("jsonkey", {name}).get<std::string>());
}

}  // namespace unitpack::package
