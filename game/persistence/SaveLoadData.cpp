/*
 * Turns the save document into JSON text and back. Writing wraps each value in an object through
 * Leaf; reading goes down through Member and Fill to a typed reader that checks kind and range. A
 * mismatch throws BadDocument with the path of the member, and FromJson turns that into a false
 * result and a message. Reading works on a scratch document first, so a failure halfway leaves the
 * real one untouched.
 */
#include "game/persistence/SaveLoadData.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Stays inside this file: FromJson catches it, so callers see just a bool and a text.
struct BadDocument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T>
Json Leaf(const StoredValue<T>& v) {
  Json j = Json::object();
  j["Value"] = v.Value();
  return j;
}

// The member name of an object, or nothing when it is missing or null.
const Json* Member(const Json& parent, const char* name, const std::string& path) {
  if (!parent.is_object()) throw BadDocument(path + " is not an object");
  auto it = parent.find(name);
  if (it == parent.end() || it->is_null()) return nullptr;
  return &*it;
}

// Floating-point numbers are refused, even whole ones such as 1.0.
int ReadInt(const Json& j, const std::string& path) {
  constexpr int64_t lo = std::numeric_limits<int>::min();
  constexpr int64_t hi = std::numeric_limits<int>::max();
  // Unsigned comes first because the library's is_number_integer() is also true for unsigned
  // values, and a huge one would not fit the int64_t read below. So 2147483647 passes and
  // 3000000000 is rejected here.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(hi)) throw BadDocument(path + " is too large for an int");
    return static_cast<int>(j.get<uint64_t>());
  }
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v < lo || v > hi) throw BadDocument(path + " is out of the range of an int");
    return static_cast<int>(v);
  }
  throw BadDocument(path + " should be an integer, found " + std::string(j.type_name()));
}

bool ReadBool(const Json& j, const std::string& path) {
  if (j.is_boolean()) return j.get<bool>();
  throw BadDocument(path + " should be true or false, found " + std::string(j.type_name()));
}

std::vector<int> ReadList(const Json& j, const std::string& path) {
  if (!j.is_array()) throw BadDocument(path + " should be an array, found " + std::string(j.type_name()));
  std::vector<int> out;
  out.reserve(j.size());
  // The index goes into the path, so a bad third entry is reported as
  // "TutorialData.Passed.Value[2]".
  for (size_t i = 0; i < j.size(); ++i) out.push_back(ReadInt(j[i], path + "[" + std::to_string(i) + "]"));
  return out;
}

// A missing or null member, or a missing or null "Value" in it, leaves the leaf as it is.
template <class T, class Read>
void Fill(const Json& parent, const char* name, const std::string& path, StoredValue<T>& leaf, Read read) {
  const std::string here = path + "." + name;
  const Json* obj = Member(parent, name, path);
  if (!obj) return;
  const Json* v = Member(*obj, "Value", here);
  if (v) leaf.Load(read(*v, here + ".Value"));
}

}  // namespace

std::string SaveLoadData::ToJson() const {
  Json doc = Json::object();
  doc["Game"]["Level"] = Leaf(Game.Level);
  doc["Game"]["Coins"] = Leaf(Game.Coins);
  doc["Game"]["TutorialShown"] = Leaf(Game.TutorialShown);
  doc["Settings"]["SoundEnabled"] = Leaf(Settings.SoundEnabled);
  doc["Settings"]["VibrationEnabled"] = Leaf(Settings.VibrationEnabled);
  doc["TutorialData"]["Passed"] = Leaf(TutorialData.Passed);
  return doc.dump();
}

bool SaveLoadData::FromJson(std::string_view text, std::string* error) {
  // The last argument turns parse exceptions off; bad text gives a discarded value instead, which
  // the catch below would not handle.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = "not valid JSON";
    return false;
  }
  // Starts from defaults, so a member absent from the text ends up at its default, not at this
  // document's earlier value: Coins of 50 become 0.
  SaveLoadData read;  // filled completely before anything of this document changes
  try {
    if (!doc.is_object()) throw BadDocument("the document is not an object");
    if (const Json* g = Member(doc, "Game", "")) {
      Fill(*g, "Level", "Game", read.Game.Level, ReadInt);
      Fill(*g, "Coins", "Game", read.Game.Coins, ReadInt);
      Fill(*g, "TutorialShown", "Game", read.Game.TutorialShown, ReadBool);
    }
    if (const Json* s = Member(doc, "Settings", "")) {
      Fill(*s, "SoundEnabled", "Settings", read.Settings.SoundEnabled, ReadBool);
      Fill(*s, "VibrationEnabled", "Settings", read.Settings.VibrationEnabled, ReadBool);
    }
    if (const Json* t = Member(doc, "TutorialData", ""))
      Fill(*t, "Passed", "TutorialData", read.TutorialData.Passed, ReadList);
  } catch (const BadDocument& e) {
    if (error) *error = e.what();
    return false;
  }
  // Load raises no event and requests no save, so reading a document does not write it back.
  Game.Level.Load(read.Game.Level.Value());
  Game.Coins.Load(read.Game.Coins.Value());
  Game.TutorialShown.Load(read.Game.TutorialShown.Value());
  Settings.SoundEnabled.Load(read.Settings.SoundEnabled.Value());
  Settings.VibrationEnabled.Load(read.Settings.VibrationEnabled.Value());
  TutorialData.Passed.Load(read.TutorialData.Passed.Value());
  return true;
}
