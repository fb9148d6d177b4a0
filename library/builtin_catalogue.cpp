#include "library/builtin_catalogue.h"

#include <cctype>

namespace zub {

namespace {

constexpr char kScreen[] = "Screen: Clear, Locate, Line, Font, Message, ContrastUp, ContrastDown";
constexpr char kTime[] = "Time: Wait";
constexpr char kKeyboard[] = "Keyboard: WaitKey, GetKey, InputString, ReadKeys";
constexpr char kTexts[] = "Texts: Left, Right, Mid, Len, ValInt, ValLong";
constexpr char kRandom[] = "Random numbers: Rand, Random";
constexpr char kCompiler[] = "Kept for the compiler: SaveScreen, RestoreScreen";
constexpr char kGray[] = "Grayscale: GrayOn, GrayOff, DarkPlane, LightPlane, ClearAll";
constexpr char kPictures[] = "Pictures: PutTile and DrawBitmap";

using K = BuiltinKind;

// The declarations are those of the calculator's ROM routines the
// templates call, in their argument order.
constexpr BuiltinEntry kCatalogue[] = {
    {"Locate", K::Procedure, "Locate(x as Integer,y as Integer,str as String,d as Integer)",
     "x as Integer, y as Integer, text as String, mode as Integer", "",
     "Writes text with its top-left corner at (x, y) in the current font; mode 1 black, 4 black on white, 0 "
     "reversed, 2 inverted.",
     kScreen},
    {"Line", K::Procedure, "Line(x1 as Integer,y1 as Integer,x2 as Integer,y2 as Integer,att as Integer)",
     "x1 as Integer, y1 as Integer, x2 as Integer, y2 as Integer, mode as Integer", "",
     "Draws a line from (x1, y1) to (x2, y2); mode 1 black, 0 white (erases), 2 inverts.", kScreen},
    {"SaveScreen", K::Procedure, "SaveScreen", "", "",
     "Keeps the screen and registers at the start of the program (the compiler's own).", kCompiler, true},
    {"RestoreScreen", K::Procedure, "RestoreScreen", "", "",
     "Gives the screen and registers back at the end of the program (the compiler's own).", kCompiler, true},
    {"ContrastUp", K::Procedure, "ContrastUp", "", "", "Makes the display one step darker.", kScreen},
    {"ContrastDown", K::Procedure, "ContrastDown", "", "", "Makes the display one step lighter.", kScreen},
    {"Wait", K::Procedure, "Wait (delay as Long)", "ticks as Long", "",
     "Waits that many ticks of the calculator's timer, 20 to the second.", kTime},
    {"Message", K::Procedure, "Message (a as String)", "text as String", "",
     "Shows text in the status line at the bottom of the screen.", kScreen},
    {"Font", K::Procedure, "Font (a as Integer)", "size as Integer", "",
     "Chooses the font of the following Locate calls: 0 small, 1 medium, 2 large.", kScreen},
    {"WaitKey", K::Procedure, "WaitKey", "", "", "Waits until a key is pressed.", kKeyboard},
    {"GrayOn", K::Procedure, "GrayOn", "", "", "Turns the screen to four gray levels (two planes).", kGray},
    {"GrayOff", K::Procedure, "GrayOff", "", "", "Shows the ordinary screen again.", kGray},
    {"DarkPlane", K::Procedure, "DarkPlane", "", "", "Sends drawing to the dark gray plane.", kGray},
    {"LightPlane", K::Procedure, "LightPlane", "", "", "Sends drawing to the light gray plane.", kGray},
    {"Clear", K::Procedure, "Clear", "", "", "Clears the screen (in grayscale, the plane drawn to).",
     kScreen},
    {"ClearAll", K::Procedure, "ClearAll", "", "", "Clears both gray planes.", kGray},
    {"Left", K::Function, "Left (a as String,b as Integer) as String", "text as String, n as Integer",
     "String", "The first n characters of text.", kTexts},
    {"Right", K::Function, "Right (a as String,b as Integer) as String", "text as String, n as Integer",
     "String", "The last n characters of text.", kTexts},
    {"Mid", K::Function, "Mid (a as String,debut as Integer,len as Integer) as String",
     "text as String, start as Integer, count as Integer", "String",
     "count characters of text from position start (the first is 1).", kTexts},
    {"ValInt", K::Function, "ValInt (a as String) as Integer", "text as String", "Integer",
     "The number written in text with digits only.", kTexts},
    {"ValLong", K::Function, "ValLong (a as String) as Long", "text as String", "Long",
     "The number written in text with digits only, as a Long.", kTexts},
    {"Len", K::Function, "Len (a as String) as Integer", "text as String", "Integer",
     "The number of characters of text.", kTexts},
    {"GetKey", K::Function, "GetKey () as Integer", "", "Integer",
     "Waits until a key is pressed and gives its code.", kKeyboard},
    {"Rand", K::Function, "Rand () as Integer", "", "Integer", "A pseudo-random number from 0 to 32767.",
     kRandom},
    {"Random", K::Function, "Random (n as Integer) as Integer", "n as Integer", "Integer",
     "A pseudo-random number from 0 to n - 1.", kRandom},
    {"InputString", K::Function, "InputString (x as Integer,y as Integer) as String",
     "x as Integer, y as Integer", "String",
     "Reads a line typed on the keyboard, shown at (x, y); ENTER ends it.", kKeyboard},
    {"ReadKeys", K::Procedure, "ReadKeys (a as Integer)", "row as Integer", "",
     "Reads one row of the keyboard matrix.", kKeyboard},
    {"PutTile", K::Picture, "", "x as Integer, y as Integer, tile as name", "",
     "Draws a tile of the project with its top-left corner at (x, y), in both gray planes.", kPictures},
    {"DrawBitmap", K::Picture, "", "bitmap as name", "",
     "Copies a bitmap of the project into both gray planes.", kPictures},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const BuiltinEntry> BuiltinCatalogue() {
  return kCatalogue;
}

const BuiltinEntry* FindBuiltin(std::string_view name) {
  for (const BuiltinEntry& entry : kCatalogue)
    if (SameName(entry.name, name)) return &entry;
  return nullptr;
}

// "x as Integer, y as Integer": each argument is "NAME as TYPE".
std::vector<BuiltinArgument> ArgumentsOf(const BuiltinEntry& entry) {
  std::vector<BuiltinArgument> arguments;
  std::string_view rest = entry.arguments;
  while (!Trimmed(rest).empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view one = Trimmed(rest.substr(0, comma));
    const std::size_t as = one.find(" as ");
    arguments.push_back(
        {std::string(Trimmed(one.substr(0, as))),
         as == std::string_view::npos ? std::string() : std::string(Trimmed(one.substr(as + 4)))});
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return arguments;
}

std::string CallSignature(const BuiltinEntry& entry) {
  std::string names;
  for (const BuiltinArgument& argument : ArgumentsOf(entry))
    names += (names.empty() ? "" : ", ") + argument.name;
  if (entry.kind == BuiltinKind::Function)
    return std::string(entry.name) + "(" + names + ") as " + std::string(entry.result);
  return names.empty() ? std::string(entry.name) : std::string(entry.name) + " " + names;
}

}  // namespace zub
