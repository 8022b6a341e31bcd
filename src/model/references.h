// The references a file makes, read from its key lines: files (copyFrom),
// sections (@copyFromSection), turrets, projectiles, effects, animations,
// actions, legs, unit names, images, sounds, ${…} names, unit memories
// (memory.NAME, and the names setUnitMemory writes) and resources (gold=5).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/mod.h"

namespace unitpack::model {

// Every reference of the file in the order written (under
// KeptReferences::Inheritance, only the files its [core] sections copy from).
// With `sectionStarts`, where each section's references begin is noted there;
// given the file's previous parse (whose text it still holds, and which kept
// the same references), the sections carried over from it take their
// references from there, moved to their new lines and into the new text.
std::vector<Reference> referencesOf(const SourceFile& file, std::vector<uint32_t>* sectionStarts = nullptr,
                                    const ModFile* previous = nullptr, KeptReferences kept = KeptReferences::All);
// Every reference of one section (-1: the lines before the first header), in
// the order written: what referencesOf gives for it.
std::vector<Reference> sectionReferencesOf(const SourceFile& file, int32_t section);

// The items of a comma-separated value with their byte offsets in `value`
// (blanks trimmed, empty items dropped).
struct Item {
  std::string_view text;
  int begin = 0;
};
std::vector<Item> splitItems(std::string_view value, char separator = ',');

}  // namespace unitpack::model
