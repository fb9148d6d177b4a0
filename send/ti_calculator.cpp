/*
 * Drives a real calculator through the ticables, ticalcs and tifiles libraries behind the
 * Calculator interface, built by MakeTiCalculator. connect opens a cable handle and a calculator
 * handle and runs a ready check, which over the non-USB protocol also learns which family
 * answered. It has to succeed before list, send, run or screen, which all use the open handle.
 * Each public operation installs a Scope, so the library's progress and cancel callbacks, which
 * get no user pointer, reach this object through a thread-local pointer. Every library error goes
 * through fail, which turns the code into a LinkStatus with the current context and, for USB
 * cables, asks sysfs whether the cable is missing or forbidden.
 */
#include "send/ti_calculator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

// ticalcs.h first: the protocol headers after it need its definitions.
// ticonv.h (included by them) uses C's `restrict`.
#define restrict __restrict
#include <glib.h>
#include <ticables.h>
#include <ticalcs.h>
#include <tifiles.h>
// clang-format off
#include <cmd68k.h>
#include <dbus_pkt.h>
// clang-format on
#undef restrict

#include "send/link_errors.h"
#include "send/usb_devices.h"

namespace zub::link {

namespace {

// The libraries log through GLib; their messages are shown only with
// ZUB_LINK_DEBUG set: what the user needs to know comes from the error codes.
void LibraryLog(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  // Any value of ZUB_LINK_DEBUG, read at each message, turns the messages on.
  if (std::getenv("ZUB_LINK_DEBUG")) std::cerr << (domain ? domain : "link") << ": " << message << "\n";
}

void InitLibraries() {
  static std::once_flag once;
  // call_once initialises the libraries a single time however many calculators are made. The
  // handlers are installed before the library init calls, so messages from those calls are routed
  // as well.
  std::call_once(once, [] {
    for (const char* domain : {"ticables", "tifiles", "ticalcs", "ticonv"})
      g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                        LibraryLog, nullptr);
    ticables_library_init();
    tifiles_library_init();
    ticalcs_library_init();
  });
}

// The library's own words for an error number.
std::string LibraryText(int code) {
  // Each library is asked in turn, and the first that knows the code gives the text, which is
  // freed by that same library. Newlines become spaces, a leading "Msg: " is dropped, and trailing
  // spaces and periods are trimmed. For example, "Msg: bad link.\n" with code 7 becomes "bad link
  // (error 7)". When no library knows the code, only " (error 7)" remains.
  char* message = nullptr;
  std::string text;
  if (ticables_error_get(code, &message) == 0 && message) {
    text = message;
    ticables_error_free(message);
  } else if (ticalcs_error_get(code, &message) == 0 && message) {
    text = message;
    ticalcs_error_free(message);
  } else if (tifiles_error_get(code, &message) == 0 && message) {
    text = message;
    tifiles_error_free(message);
  }
  for (auto& c : text)
    if (c == '\n') c = ' ';
  if (text.starts_with("Msg: ")) text.erase(0, 5);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text + " (error " + std::to_string(code) + ")";
}

CableModel LibraryCable(Cable cable) {
  switch (cable) {
    case Cable::SilverLink:
      return CABLE_SLV;
    case Cable::DirectLink:
      return CABLE_USB;
    case Cable::GrayLink:
      return CABLE_GRY;
    case Cable::BlackLink:
      return CABLE_BLK;
    case Cable::TiEmu:
      return CABLE_TIE;
    case Cable::Vti:
      return CABLE_VTI;
  }
  // Reached only for a value outside the enum.
  return CABLE_NUL;
}

// Tenths of a second the cable waits for a byte (the library's default is 15).
constexpr unsigned kCableTimeout = 10;
// The ready check: tries, and the pause between them.
constexpr int kReadyTries = 3;
constexpr auto kReadyPause = std::chrono::milliseconds(200);

// The link calls back without a user pointer; an operation runs on one
// thread, so the calculator of the thread's operation is remembered here.
class TiCalculator;
thread_local TiCalculator* tCurrent = nullptr;

class TiCalculator final : public Calculator {
 public:
  // update_ is the library's progress hook, attached to each calculator handle in open. Start,
  // stop and label do nothing; refresh passes on cancellation, and the progress bar also reports
  // progress.
  explicit TiCalculator(const LinkSettings& settings) : settings_(settings) {
    InitLibraries();
    update_.start = &Ignore;
    update_.stop = &Ignore;
    update_.label = &Ignore;
    update_.refresh = &Refresh;
    update_.pbar = &Bar;
  }
  ~TiCalculator() override { close(); }

  Family family() const override { return family_; }

  LinkStatus connect(std::optional<Family> wanted) override {
    Scope scope(this);
    // No wanted family means the family already open, or TI89 as the first guess; anyFamily_ then
    // lets readyDbus accept whichever family answers.
    const Family family = wanted.value_or(calc_ ? family_ : Family::TI89);
    anyFamily_ = !wanted;
    context_.family = family;
    // Cleared so that a connect failure does not name the variable of an earlier send.
    context_.variable.clear();
    const bool usb = settings_.cable == Cable::DirectLink;
    // Refused before anything is opened.
    if (usb && family != Family::TI89)
      return {
          LinkError::WrongModel,
          "A DirectLink (USB) cable links a TI-89 Titanium: a TI-92 Plus or a Voyage 200 has no USB port. "
          "Use a SilverLink or GrayLink cable (--cable silverlink)."};
    // A calculator handle's model is fixed when it is created, so an open handle for another
    // family is closed and opened again.
    if (calc_ && family != family_) close();
    if (!calc_) {
      if (LinkStatus s = open(family); !s.ok()) return s;
    }
    LinkStatus status;
    // Up to three tries, 200 ms apart, so at most 400 ms of pauses on top of the cable's own
    // timeouts. Cancellation is checked before each try.
    for (int attempt = 0; attempt < kReadyTries; ++attempt) {
      if (cancelled_) return fail(256, LinkStep::Connect);
      if (attempt > 0) std::this_thread::sleep_for(kReadyPause);
      status = usb ? readyUsb() : readyDbus();
      // Asked for either family, the one that answered is reopened as such.
      if (status.ok() && answered_ != family_ && !usb) {
        close();
        if (LinkStatus s = open(answered_); !s.ok()) return s;
        context_.family = family_;
      }
      // A wrong model, a missing cable or missing access ends the tries at once; any other failure
      // is tried again, and the last try's status is returned.
      if (status.ok() || status.error == LinkError::WrongModel || status.error == LinkError::NoCable ||
          status.error == LinkError::NoAccess)
        break;
    }
    return status;
  }

  LinkStatus list(std::vector<CalcVariable>& out) override {
    Scope scope(this);
    out.clear();
    GNode* vars = nullptr;
    GNode* apps = nullptr;
    // The variable tree has folders as the root's children and variables as theirs. The
    // application tree is fetched but only freed.
    if (const int e = ticalcs_calc_get_dirlist(calc_, &vars, &apps)) return fail(e, LinkStep::List);
    const CalcModel model = ticalcs_get_model(calc_);
    for (unsigned i = 0; vars && i < g_node_n_children(vars); ++i) {
      GNode* folder = g_node_nth_child(vars, i);
      const auto* fe = static_cast<const VarEntry*>(folder->data);
      // A folder entry gets an empty folder name. Its variables take the folder node's name, or
      // their own folder field when the folder node carries no data.
      if (fe) out.push_back(Entry(model, *fe, ""));
      for (unsigned j = 0; j < g_node_n_children(folder); ++j) {
        const auto* ve = static_cast<const VarEntry*>(g_node_nth_child(folder, j)->data);
        if (ve) out.push_back(Entry(model, *ve, fe ? fe->name : ve->folder));
      }
    }
    // Both trees are freed only on this path; a failed get_dirlist returns before it.
    ticalcs_dirlist_destroy(&vars);
    ticalcs_dirlist_destroy(&apps);
    return {};
  }

  LinkStatus send(const SendFile& file) override {
    Scope scope(this);
    context_.variable = file.folder + "\\" + file.name;
    // The file content is built here from what our reader checked: the
    // library never reads the file itself.
    FileContent* content = tifiles_content_create_regular(FileModel(file.family));
    if (!content) return fail(512, LinkStep::Send);
    // snprintf truncates each name to its field and always ends it with a NUL.
    std::snprintf(content->default_folder, sizeof content->default_folder, "%s", file.folder.c_str());
    VarEntry* ve = tifiles_ve_create_alloc_data(uint32_t(file.data.size()));
    std::snprintf(ve->folder, sizeof ve->folder, "%s", file.folder.c_str());
    std::snprintf(ve->name, sizeof ve->name, "%s", file.name.c_str());
    ve->type = file.type;
    // No attribute, so the variable is sent unarchived and unlocked.
    ve->attr = ATTRB_NONE;
    ve->size = uint32_t(file.data.size());
    std::memcpy(ve->data, file.data.data(), file.data.size());
    tifiles_content_add_entry(content, ve);
    // Progress state is reset for this file, and the cancel flag is cleared so that a flag left
    // set by an earlier cancelled send does not stop this one.
    total_ = file.data.size();
    lastDone_ = 0;
    started_ = std::chrono::steady_clock::now();
    update_.cancel = 0;
    const int e = ticalcs_calc_send_var(calc_, MODE_NORMAL, content);
    // The content is deleted whether the send succeeded or not.
    tifiles_content_delete_regular(content);
    if (e) return fail(e, LinkStep::Send);
    // A final report of the full size, in case the library's last bar update stopped short of it.
    report(total_);
    return {};
  }

  LinkStatus run(const std::string& folder, const std::string& name, std::uint8_t type) override {
    Scope scope(this);
    context_.variable = folder + "\\" + name;
    // Zero-initialised; only folder, name and type are filled in.
    VarEntry ve{};
    std::snprintf(ve.folder, sizeof ve.folder, "%s", folder.c_str());
    std::snprintf(ve.name, sizeof ve.name, "%s", name.c_str());
    ve.type = type;
    if (const int e = ticalcs_calc_execute(calc_, &ve, nullptr)) return fail(e, LinkStep::Run);
    return {};
  }

  LinkStatus screen(Screenshot& out) override {
    Scope scope(this);
    CalcScreenCoord sc{};
    sc.format = SCREEN_CLIPPED;
    sc.pixel_format = CALC_PIXFMT_MONO;
    uint8_t* bitmap = nullptr;
    if (const int e = ticalcs_calc_recv_screen(calc_, &sc, &bitmap)) return fail(e, LinkStep::Screen);
    // A clipped screen comes as rows of the clipped width, 8 pixels a byte,
    // the leftmost in the high bit.
    out.width = int(sc.clipped_width);
    out.height = int(sc.clipped_height);
    // Bytes per row, rounded up. At width 160 the stride is 20, and pixel x=10 of a row is in byte
    // 1, bit 7-2=5.
    const int stride = (out.width + 7) / 8;
    out.dark.assign(std::size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.dark[std::size_t(y) * out.width + x] = (bitmap[y * stride + x / 8] >> (7 - x % 8)) & 1;
    // The bitmap is freed only after a successful read.
    ticalcs_free_screen(bitmap);
    return {};
  }

 private:
  // Restores the previous pointer on leaving, so nested operations leave the outer one current.
  struct Scope {
    explicit Scope(TiCalculator* c) : previous(tCurrent) { tCurrent = c; }
    ~Scope() { tCurrent = previous; }
    TiCalculator* previous;
  };

  static void Ignore() {}
  // The library polls this during a transfer; it turns cancelled_ into the library's cancel flag.
  static void Refresh() {
    if (tCurrent && tCurrent->cancelled_) tCurrent->update_.cancel = 1;
  }
  // Scales the library's byte count to the file size. For example, cnt2 50 of max2 200 with total_
  // 1000 reports 250. max2 must be above zero for the division.
  static void Bar() {
    if (!tCurrent) return;
    Refresh();
    const CalcUpdate& u = tCurrent->update_;
    // Sending a variable counts its bytes in cnt2 of max2.
    if (u.max2 > 0 && u.cnt2 >= 0)
      tCurrent->report(std::uint64_t(u.cnt2) * tCurrent->total_ / unsigned(u.max2));
  }

  void report(std::uint64_t done) {
    // Reports never go backwards: a smaller count than the last one is dropped.
    if (!progress_ || done < lastDone_) return;
    lastDone_ = done;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // The rate stays 0 until more than 50 ms have passed, so that the first reports do not show a
    // huge rate.
    progress_({done, total_, seconds > 0.05 ? double(done) / seconds : 0});
  }

  static CalcModel FileModel(Family family) { return family == Family::TI89 ? CALC_TI89 : CALC_TI92P; }

  static CalcVariable Entry(CalcModel model, const VarEntry& ve, const std::string& folder) {
    CalcVariable v;
    v.folder = folder;
    v.name = ve.name;
    v.type = ve.type;
    const char* typeName = tifiles_vartype2string(model, ve.type);
    v.typeName = typeName ? typeName : "";
    // attr is compared for equality, so a variable counts as archived or as locked, never both.
    v.archived = ve.attr == ATTRB_ARCHIVED;
    v.locked = ve.attr == ATTRB_LOCKED;
    v.size = ve.size;
    return v;
  }

  LinkStatus fail(int code, LinkStep step) {
    context_.settings = settings_;
    // Code 256 or a set cancel flag always gives Cancelled, whatever the library said.
    if (code == 256 || cancelled_) return {LinkError::Cancelled, "Cancelled."};
    LinkStatus status = LinkErrorStatus(code, step, context_, LibraryText(code));
    // The library says the same for a missing cable and a forbidden one:
    // sysfs tells them apart.
    if (InfoOf(settings_.cable).kind == CableKind::Usb &&
        (status.error == LinkError::NoCable || status.error == LinkError::NoAccess)) {
      // When sysfs finds the cable present, the library's classification and text are kept.
      // Otherwise the kind comes from sysfs, and the message is rebuilt without library text.
      const UsbPresence usb = FindUsbCable(settings_.cable);
      if (usb != UsbPresence::Present) {
        status.error = usb == UsbPresence::Absent ? LinkError::NoCable : LinkError::NoAccess;
        status.message = LinkErrorMessage(status.error, context_, "");
      }
    }
    return status;
  }

  // Opens in the order cable, timeout, calculator handle, progress hook, attach. On any failure
  // what was opened is closed again, so calc_ is null unless every step succeeded.
  LinkStatus open(Family family) {
    context_.settings = settings_;
    cable_ = ticables_handle_new(LibraryCable(settings_.cable), CablePort(settings_.portOrDefault()));
    if (!cable_) return fail(50, LinkStep::Open);
    ticables_options_set_timeout(cable_, kCableTimeout);
    // A DirectLink cable uses the USB calculator model whatever the family asked for; other cables
    // use the family's file model.
    const CalcModel model = settings_.cable == Cable::DirectLink ? CALC_TI89T_USB : FileModel(family);
    calc_ = ticalcs_handle_new(model);
    if (!calc_) {
      close();
      return fail(282, LinkStep::Open);
    }
    ticalcs_update_set(calc_, &update_);
    if (const int e = ticalcs_cable_attach(calc_, cable_)) {
      // The status is built before close tears the handles down.
      LinkStatus s = fail(e, LinkStep::Open);
      close();
      return s;
    }
    // Only set after a successful attach, so close detaches only a handle that is attached.
    attached_ = true;
    family_ = family;
    return {};
  }

  // Detaches, then deletes the calculator handle, then the cable. Each step checks its pointer, so
  // calling it again with nothing open does nothing.
  void close() {
    if (calc_ && attached_) ticalcs_cable_detach(calc_);
    attached_ = false;
    if (calc_) ticalcs_handle_del(calc_);
    calc_ = nullptr;
    if (cable_) ticables_handle_del(cable_);
    cable_ = nullptr;
  }

  // The ready check of the TI-68k protocol, done here rather than by
  // ticalcs_calc_isready for the machine ID of the answer: 0x98 comes from
  // a TI-89 or TI-89 Titanium, 0x88 from a TI-92 Plus or Voyage 200.
  LinkStatus readyDbus() {
    if (const int e = ti68k_send_RDY(calc_, DBUS_MID_PC_TI89)) return fail(e, LinkStep::Connect);
    uint8_t host = 0;
    uint8_t cmd = 0;
    uint16_t length = 0;
    // A static thread-local buffer keeps this 64 KiB array off the stack, and each thread gets its
    // own.
    static thread_local uint8_t buffer[65536 + 6];
    if (const int e = dbus_recv(calc_, &host, &cmd, &length, buffer)) return fail(e, LinkStep::Connect);
    // Any answer other than an acknowledgement fails with code 261.
    if (cmd != DBUS_CMD_ACK) return fail(261, LinkStep::Connect);
    const Family answered = host == DBUS_MID_TI92p_PC ? Family::TI92Plus : Family::TI89;
    const bool known = host == DBUS_MID_TI89_PC || host == DBUS_MID_TI92p_PC;
    // An unknown machine ID is taken to be the family that was asked for.
    answered_ = known ? answered : family_;
    if (known && answered != family_ && !anyFamily_) {
      const Family wanted = family_;
      return {LinkError::WrongModel,
              std::string("The calculator on the cable is a ") +
                  (answered == Family::TI89 ? "TI-89 or TI-89 Titanium" : "TI-92 Plus or Voyage 200") +
                  ", and this is a " + FamilyName(wanted) + " file: send it the " + FamilyName(answered) +
                  " file (" + ProgramExtension(answered) + ") instead."};
    }
    return {};
  }

  LinkStatus readyUsb() {
    // The USB check learns no family, so answered_ is set to the one open and connect never
    // reopens over USB.
    answered_ = family_;
    if (const int e = ticalcs_calc_isready(calc_)) return fail(e, LinkStep::Connect);
    return {};
  }

  LinkSettings settings_;
  // Settings, family and variable for error messages, kept up to date by each operation.
  LinkContext context_;
  CableHandle* cable_ = nullptr;
  CalcHandle* calc_ = nullptr;
  bool attached_ = false;
  Family family_ = Family::TI89;
  Family answered_ = Family::TI89;
  bool anyFamily_ = false;
  // Given to the library by pointer in open, so it lives as long as this object and its handle.
  CalcUpdate update_{};
  std::uint64_t total_ = 0;
  std::uint64_t lastDone_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

// Nothing is opened here; the cable is first opened by connect.
std::unique_ptr<Calculator> MakeTiCalculator(const LinkSettings& settings) {
  return std::make_unique<TiCalculator>(settings);
}

}  // namespace zub::link
