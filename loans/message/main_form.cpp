/*
 * Runs the message window of a school in a group: messages come from an FTP server or a shared
 * drive into a local box, where they are listed, read, answered and deleted, and a copy of each
 * sent one is filed. Start-up reads the settings; the first activation fetches the school lists
 * and then receives, on FTP over the same session. Fetching and receiving run on a thread of their
 * own, and the controls are filled after the wait. Each message list has a vector of file names
 * beside it, matched by index, so both must change together.
 */
#include "loans/message/main_form.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/fs/drive_map.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/net/net_result.h"
#include "platform/proc/clock.h"
#include "platform/shell/open.h"
#include "platform/text/compare.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/web/build_check.h"
#include "runtime/frame/launch.h"
#include "settings/files/web_sharing_settings.h"

namespace loans::message {

namespace {

constexpr std::u16string_view kSchoolSettingsPath = u"\\BXGYO\\BXI\\school41.txt";
constexpr int kGridColumns = 10;
constexpr int kNoticeMs = 2000;

// Letters, digits and "-._~" stay; every other UTF-8 byte is %XX.
std::u16string PercentEncoded(std::u16string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  // The bytes are taken as unsigned so that b >> 4 stays within 0 to 15 as an index into kHex. One
  // character may give several groups: あ is E3 81 82 in UTF-8 and becomes %E3%81%82.
  for (unsigned char b : text::ToUtf8(value)) {
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~';
    if (plain) {
      out += static_cast<char16_t>(b);
    } else {
      out += u'%';
      out += static_cast<char16_t>(kHex[b >> 4]);
      out += static_cast<char16_t>(kHex[b & 15]);
    }
  }
  return out;
}

// An empty result means that nothing can be deleted on the web server, and the callers then keep
// Bdelmsg disabled. The value has to end with a slash, because DeleteOnWebServer puts the page
// name straight after it.
std::u16string SharingPage() {
  const char* page = std::getenv(kSharingPageVariable);
  if (!page) return {};
  const std::u16string value = text::FromUtf8(page);
  // The browser is given web pages only.
  if (value.rfind(u"http://", 0) != 0 && value.rfind(u"https://", 0) != 0) return {};
  return value;
}

// Empty text counts as blank too, since all_of holds for an empty range. 0x3000 is the full-width
// space that Japanese input produces.
bool Blank(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == 0x3000; });
}

// Both names are brought to their read form first, so a message still matches itself after it has
// been opened and its name has changed.
bool SameMessage(std::u16string_view a, std::u16string_view b) { return ReadFormOf(a) == ReadFormOf(b); }

// For the tests at a real window: with BX41_NOTICE_HOLD naming a host file,
// a drawn notice writes its text there and stays until the test removes
// the file (a minute at most), so the test looks at it however late a
// busy machine lets it.
void HoldNoticeForTest(std::u16string_view text) {
  const char* file = std::getenv("BX41_NOTICE_HOLD");
  if (file == nullptr || *file == '\0') return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // A file that can't be opened is no error here; the notice then just runs its usual time.
  if (fd < 0) return;
  const std::string line = text::ToUtf8(text) + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
  for (int waited = 0; waited < 60000 && ::access(file, F_OK) == 0; waited += 50) proc::TheClock().SleepMs(50);
}

// Rebuilds a list and its name vector together, with the choice and the ticks carried over by
// message instead of by index. Both have to be collected before names is cleared and SetItems
// replaces the lines, as the old indices mean nothing afterwards.
void FillList(ui::CheckListBox& list, std::vector<ListedLine> lines, std::vector<std::u16string>& names,
              bool keepTicks = true) {
  // The chosen line and every ticked one stay with their messages, wherever
  // the rebuilt list puts them; a list made again after a read has no tick.
  const int chosen = list.ItemIndex();
  const std::u16string name = chosen >= 0 && chosen < static_cast<int>(names.size()) ? names[size_t(chosen)] : u"";
  std::vector<std::u16string> ticked;
  for (size_t i = 0; i < names.size() && keepTicks; ++i)
    if (list.Checked(static_cast<int>(i))) ticked.push_back(names[i]);
  std::vector<std::u16string> items;
  names.clear();
  items.reserve(lines.size());
  names.reserve(lines.size());
  // One pass fills both vectors, which keeps line i and name i the same message. The click
  // handlers look up the file by that index.
  for (ListedLine& l : lines) {
    items.push_back(std::move(l.line));
    names.push_back(std::move(l.name));
  }
  list.SetItems(std::move(items));
  // Stays -1, no line chosen, when the message chosen before is no longer listed.
  int now = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    // A read mark changes the name's last letter, not the message.
    if (!name.empty() && SameMessage(names[i], name)) now = static_cast<int>(i);
    if (std::find_if(ticked.begin(), ticked.end(), [&](const std::u16string& t) { return SameMessage(t, names[i]); }) !=
        ticked.end())
      list.SetChecked(static_cast<int>(i), true);
  }
  list.SetItemIndex(now);
}

}  // namespace

TMainForm::TMainForm(ui::Application& app) : runtime::MenuMainForm(app, u"bx41message", Menus::kProgram) {
  Layout();
}

void TMainForm::Layout() {
  ui::MenuItem& menu = MainMenu1.Add(u"N1", u"メニュー");
  menu.Add(u"N2", u"このメニューを終了する").OnClick = [this] { Close(); };
  ui::MenuItem& help = MainMenu1.Add(u"N3", u"ヘルプ");
  help.Add(u"WEB1", u"WEBのマニュアルを見る").OnClick = [] {
    shell::Open(runtime::WebServerBase() + u"/Manual41/bx41message.pdf", u"Open");
  };
  Nversion = &help.Add(u"N4", u"バージョン情報");
  Nversion->OnClick = [this] { ShowBuildVersion(); };
  SBhelp.SetAutoHint(true);

  // An empty caption leaves the control's text alone; labels such as Lschnum get theirs later,
  // from the settings or from a click.
  auto place = [](ui::Control& c, int l, int t, int w, int h, std::u16string_view caption = {}) {
    c.SetBounds(l, t, w, h);
    if (!caption.empty()) c.SetCaption(caption);
  };
  auto hint = [](ui::Control& c, std::u16string text) {
    c.SetHint(std::move(text));
    c.SetShowHint(true);
  };
  place(Label1, 8, 6, 104, 16, u"館番号（３桁）：");
  place(Lschnum, 112, 6, 40, 16);
  place(Label2, 160, 6, 104, 16, u"自館ユーザー名：");
  place(Lmyname, 264, 6, 160, 16);
  place(Label3, 432, 6, 40, 16, u"地域：");
  place(Ltiiki, 472, 6, 300, 16);
  place(Label4, 8, 28, 92, 16, u"保存先ｻｰﾊﾞｰ：");
  place(LkyouyuuSV, 100, 28, 330, 16);
  place(Label5, 432, 28, 68, 16, u"受信間隔：");
  place(CBsettime, 500, 24, 76, 22);
  CBsettime.SetStyle(ui::ComboStyle::kDropDownList);
  CBsettime.SetItems({u"５分", u"１０分", u"２０分", u"３０分"});
  CBsettime.SetItemIndex(kDefaultIntervalIndex);
  CBsettime.OnChange = [this] { CBsettimeChange(); };
  place(Lminimize, 590, 28, 186, 16, u"最小化して受信待機");
  Lminimize.SetLinkLook(true);
  hint(Lminimize, u"このメニューを最小化し、10分毎にサーバーを検査して受信を監視します。");
  Lminimize.OnClick = [this] { LminimizeClick(); };

  place(Label6, 8, 52, 160, 16, u"グループ校の一覧：");
  place(SGuser, 8, 70, 380, 150);
  SGuser.SetColCount(kGridColumns);
  SGuser.SetRowCount(kGroupRows);
  SGuser.SetFixedCols(0);
  SGuser.SetFixedRows(0);
  SGuser.SetRowSelect(true);
  SGuser.SetDefaultRowHeight(18);
  // Only the first four columns are to be seen: number, name, region code and region name, 354 of
  // the grid's 380 in all. The other six have width 0.
  const int widths[kGridColumns] = {40, 150, 40, 124, 0, 0, 0, 0, 0, 0};
  for (int c = 0; c < kGridColumns; ++c) SGuser.SetColWidth(c, widths[c]);
  SGuser.OnClick = [this] { SGuserClick(); };

  place(Label7, 8, 226, 140, 16, u"受信メッセージ一覧：");
  place(Label8, 236, 226, 150, 16, u"クリックで内容表示");
  place(CLBitiran, 8, 244, 380, 150);
  hint(CLBitiran, u"受信したメッセージの一覧です。クリックすると、内容を表示します。チェックボックスではなく、メッセージ名をクリックして下さい。");
  CLBitiran.OnClick = [this] { CLBitiranClick(); };
  place(Bcheckall, 8, 400, 92, 25, u"全て選択に");
  Bcheckall.OnClick = [this] { BcheckallClick(); };
  place(Bcheckclear, 104, 400, 92, 25, u"全て非選択に");
  Bcheckclear.OnClick = [this] { BcheckclearClick(); };
  place(Bdelmsg, 200, 400, 188, 25, u"選択メッセージを削除");
  hint(Bdelmsg, u"選択したメッセージをサーバーから削除します。（全体メッセージは、送信したユーザーのみが削除できます。）");
  Bdelmsg.SetEnabled(false);
  Bdelmsg.OnClick = [this] { BdelmsgClick(); };

  place(Label9, 400, 52, 56, 16, u"受信先：");
  place(Lrcvuser, 456, 52, 320, 16);
  place(Mmsg, 400, 70, 376, 200);
  Mmsg.SetScrollBars(ui::ScrollBars::kVertical);
  Mmsg.SetWantReturns(true);
  hint(Mmsg, u"個々に送信するメッセージを入力して下さい。");
  place(Psousin, 400, 274, 376, 26);
  place(Label10, 6, 5, 56, 16, u"送信先：");
  place(Lsenduser, 62, 5, 308, 16);
  Psousin.SetVisible(false);
  place(Lsousinexp, 400, 304, 376, 16, u"メッセージを編集して＜送信＞をクリックして下さい。");
  Lsousinexp.SetVisible(false);
  place(Bsend, 400, 324, 80, 25, u"送信");
  hint(Bsend, u"指定したユーザーに、上記のメッセージを送信します。");
  Bsend.SetEnabled(false);
  Bsend.OnClick = [this] { BsendClick(); };
  place(Label11, 486, 328, 290, 16, u"指定したユーザー校にメッセージを送信します。");
  place(Bcheck, 400, 354, 80, 25, u"受信確認");
  hint(Bcheck, u"自館に届いたメッセージの一覧を取得します。");
  Bcheck.OnClick = [this] { BcheckClick(); };
  place(Label12, 486, 358, 290, 16, u"自館へのメッセージの受信を確認します。");
  place(Lmclear, 400, 392, 60, 16, u"表示消去");
  Lmclear.SetLinkLook(true);
  hint(Lmclear, u"メッセージ内容を消去します。（表示を消すだけ）");
  Lmclear.OnClick = [this] { LmclearClick(); };
  place(Bhensin, 466, 388, 80, 25, u"返信する");
  hint(Bhensin, u"このメッセージに対する返信メッセージを作成します。");
  Bhensin.SetVisible(false);
  Bhensin.OnClick = [this] { BhensinClick(); };
  place(Bkariuke, 552, 388, 80, 25, u"借受登録");
  hint(Bkariuke, u"メッセージが相互貸借・借受の受諾の場合、このボタンで、対象の資料を「借受登録」した後で、｛相互貸借受入｝で、「借受伝票」を印刷して下さい。");
  Bkariuke.SetVisible(false);
  Bkariuke.OnClick = [this] { BkariukeClick(); };
  place(Bmsgbox, 638, 388, 138, 25, u"送受信箱を表示");
  hint(Bmsgbox, u"送受信したメッセージのリストを表示します。");
  Bmsgbox.OnClick = [this] { BmsgboxClick(); };
  place(BBclose, 676, 432, 100, 25, u"閉じる");
  BBclose.OnClick = [this] { Close(); };

  place(Posirase, 192, 180, 400, 60);
  place(Losirase, 10, 22, 380, 16);
  Posirase.SetVisible(false);

  place(PmBox, 8, 52, 768, 376);  // over the list buttons, above the close button
  PmBox.SetVisible(false);
  place(Label13, 8, 6, 100, 16, u"受信箱：");
  place(CLBrcvBox, 8, 24, 370, 150);
  CLBrcvBox.OnClick = [this] { CLBrcvBoxClick(); };
  place(Brcvallsel, 8, 178, 92, 25, u"全て選択に");
  Brcvallsel.OnClick = [this] {
    for (int i = 0; i < CLBrcvBox.Count(); ++i) CLBrcvBox.SetChecked(i, true);
  };
  place(Brcvallcan, 104, 178, 92, 25, u"全て非選択に");
  Brcvallcan.OnClick = [this] {
    for (int i = 0; i < CLBrcvBox.Count(); ++i) CLBrcvBox.SetChecked(i, false);
  };
  place(Label14, 8, 208, 100, 16, u"送信箱：");
  place(CLBsndBox, 8, 226, 370, 110);
  CLBsndBox.OnClick = [this] { CLBsndBoxClick(); };
  place(Bsndallsel, 8, 340, 92, 25, u"全て選択に");
  Bsndallsel.OnClick = [this] {
    for (int i = 0; i < CLBsndBox.Count(); ++i) CLBsndBox.SetChecked(i, true);
  };
  place(Bsndallcan, 104, 340, 92, 25, u"全て非選択に");
  Bsndallcan.OnClick = [this] {
    for (int i = 0; i < CLBsndBox.Count(); ++i) CLBsndBox.SetChecked(i, false);
  };
  place(Mmsg2, 390, 24, 370, 280);
  Mmsg2.SetReadOnly(true);
  Mmsg2.SetScrollBars(ui::ScrollBars::kVertical);
  place(Bdelsel, 390, 310, 150, 25, u"選択したﾌｧｲﾙを削除");
  Bdelsel.SetEnabled(false);
  Bdelsel.OnClick = [this] { BdelselClick(); };
  place(Bcansel, 546, 310, 100, 25, u"キャンセル");
  Bcansel.SetEnabled(false);
  Bcansel.OnClick = [this] { BcanselClick(); };
  place(LclosePmbox, 640, 6, 120, 16, u"このパネルを閉じる");
  LclosePmbox.SetLinkLook(true);
  LclosePmbox.OnClick = [this] { PmBox.SetVisible(false); };

  // The timer is prepared but left off. It starts when a quiet start finds nothing new or when
  // Lminimize is clicked, and the stored interval replaces this default in LoadReceiveInterval.
  Ttimer.SetInterval(IntervalMs(kDefaultIntervalIndex));
  Ttimer.SetEnabled(false);
  Ttimer.OnTimer = [this] { TtimerTimer(); };
}

// ---- start and activation ----------------------------------------------------

void TMainForm::OwnStartUp() {
  const std::vector<std::u16string>& args = Skeleton().Arguments();
  // Kept because CLBitiranClick goes back to this folder after a message has been opened.
  programFolder_ = fs::CurrentDirectory();
  // The own number as three digits whatever the file writes; key 1 as
  // written is what the label shows.
  text::StringList school;
  if (fs::LoadStringList(kSchoolSettingsPath, school) == fs::kOk) {
    for (const std::u16string& line : school.Lines()) {
      const std::vector<std::u16string> f = text::SplitCommaText(line);
      // Both f[0] and f[1] are read below, so a line with fewer fields is passed over. If a key
      // comes twice, the later line wins.
      if (f.size() < 2) continue;
      if (f[0] == u"1") {
        Lschnum.SetCaption(f[1]);
        ownNumber_ = SchoolNumberText(f[1]);
      } else if (f[0] == u"2") {
        ownName_ = f[1];
        Lmyname.SetCaption(f[1]);
      }
    }
  }
  if (ReadSharingSettings() != 0) {
    ShowMessage(kNoSharingFileMessage);
    EndProgram();
    return;
  }
  // The first word after the program name picks the mode: "f" receives and reports the count, "m"
  // waits minimized when nothing is new, and anything else receives once and closes the window in
  // FormActivate.
  const std::u16string word = args.size() > 1 ? args[1] : std::u16string();
  mode_ = word == u"f" ? Mode::kReport : word == u"m" ? Mode::kQuiet : Mode::kNone;
  // Reached only when the sharing settings were read. The next FormActivate sees the flag and runs
  // FinishStart.
  startPending_ = true;
}

void TMainForm::FormCreate() {
  // The common steps after the group list wait for the first activation
  // (FinishStart), so a sharing server that is slow to answer holds a drawn
  // window, not one that never appears.
  if (!Skeleton().BeginStartUp(*this, proc::Arguments())) return;
  OwnStartUp();
}

void TMainForm::FinishStart() {
  // Cleared before the fetch, during which the window goes on being serviced, so another
  // activation in that time doesn't begin the start again.
  startPending_ = false;
  // Without an own number no server is contacted at all.
  if (ownNumber_.empty()) startServerDown_ = true;
  else if (sharing_.server.ftp) FetchGroupDirectory();
  else LoadSchoolListFromDrive();
  LoadReceiveInterval();
  Skeleton().FinishStartUp(*this);
}

void TMainForm::FormActivate() {
  if (startPending_) FinishStart();
  runtime::MenuMainForm::FormActivate();
  // The start or the base class may have ended the program by now, and then no receive must
  // follow.
  if (App().Terminated() || Skeleton().Closed()) return;
  // A message being written survives the window coming back.
  const bool keep = activatedOnce_ && Psousin.Visible() && !Blank(Mmsg.Text());
  // Set after keep has been worked out, so the first activation has keep false and clears the send
  // panel.
  activatedOnce_ = true;
  if (!keep) {
    ResetSendPanel(false);
    Bsend.SetEnabled(false);
    Bdelmsg.SetEnabled(false);
    Bhensin.SetVisible(false);
  }
  // The window is on the screen before the receive; the receive shows the hourglass.
  Notify(ui::Aspect::kRepaint);
  int rc = 0;
  {
    ui::BusyCursor busy(App());
    // Type 0 ends with a notice of the number of messages; type 2 returns 1 when something new
    // came, which the quiet mode needs to decide whether to minimize.
    rc = ReceiveMessages(mode_ == Mode::kReport ? 0 : 2);
    ListSendBox();
  }
  // Zero means that the receive went through and brought nothing new. With new messages or a
  // failure the window stays up and the timer is not started here.
  if (mode_ == Mode::kQuiet && rc == 0) {
    Minimize();
    Ttimer.SetEnabled(true);
  }
  if (mode_ == Mode::kNone) Close();
}

int TMainForm::ReadSharingSettings() {
  if (settings::LoadWebShareSettings(sharing_, settings::WebSharingReader::kMessageBoard) != 0) return -1;
  // The region is a comma text with the name in its second field. Without that field the label
  // shows the code and the colon alone.
  const std::vector<std::u16string> region = text::SplitCommaText(sharing_.settings.ownRegion);
  const std::u16string regionName = region.size() > 1 ? region[1] : std::u16string();
  Ltiiki.SetCaption(text::IntToText(sharing_.server.OwnRegionCode) + u":" + regionName);
  if (sharing_.server.ftp) LkyouyuuSV.SetCaption(u"FTPサーバー/URL＝" + sharing_.server.ftpServer);
  else LkyouyuuSV.SetCaption(u"共有サーバー/転送ドライブ " + sharing_.server.dataDrive + u":");
  return 0;
}

namespace {

// What the start's fetch of the group's lists brought, gathered away from
// the window: the session (kept for the first receive), or why it failed.
struct GroupFetch {
  std::unique_ptr<InboxTransport> inbox;
  // With a nonzero openRc only the open error and its reply are filled in; the fields below keep
  // their defaults, because FetchGroupFiles returns at once.
  int openRc = 0, openError = net::kOk;
  std::u16string openReply;
  bool usersCame = false, serversCame = false;
  int usersError = net::kOk, serversError = net::kOk;
  std::u16string serversReply;
  std::string users, servers;
};

// Runs on the waiting thread, so it writes to f alone and touches no control or member of the
// form. One session serves both files, and a failed user list doesn't keep the server list from
// being tried.
void FetchGroupFiles(const settings::SharingServerValues& server, std::u16string_view ownNumber, GroupFetch& f) {
  f.inbox = FtpInbox(server, FtpInboxFolder(server.FtpBaseFolder, ownNumber));
  if (f.openRc = f.inbox->Open(); f.openRc != 0) {
    f.openError = f.inbox->LastError();
    f.openReply = f.inbox->LastReply();
    return;
  }
  f.usersCame = f.inbox->FetchServerFile(settings::SharingServerPath(server, u"env/user.txt"), kSchoolListTemp,
                                         f.users) == 0;
  // Taken before the next transfer, so that each file keeps the error of its own fetch.
  f.usersError = f.inbox->LastError();
  f.serversCame = f.inbox->FetchServerFile(settings::SharingServerPath(server, u"env/TiikiSVlist.txt"),
                                           kServerListTemp, f.servers) == 0;
  f.serversError = f.inbox->LastError();
  f.serversReply = f.inbox->LastReply();
}

}  // namespace

// Returns 0 when both lists came, the open code when there was no session, and -5 when a list is
// missing. FinishStart doesn't look at the result; what matters later is kept in startServerDown_,
// startInbox_, schools_ and rows_.
int TMainForm::FetchGroupDirectory() {
  startServerDown_ = false;
  GroupFetch f;
  // On a thread of its own, the window drawn meanwhile; what came reaches
  // the form after the wait.
  const settings::SharingServerValues server = sharing_.server;
  // The thread works on copies of the settings and the number, not on members that belong to the
  // form. They and f are captured by reference and have to live until WaitServiced returns.
  const std::u16string ownNumber = ownNumber_;
  App().WaitServiced({[&] {
    FetchGroupFiles(server, ownNumber, f);
    // Without an own number the session serves no receive.
    if (f.openRc == 0 && ownNumber.empty()) f.inbox->Close();
  }});
  std::unique_ptr<InboxTransport> inbox = std::move(f.inbox);
  if (f.openRc != 0) {
    // OwnInbox reads this flag and fails the first receive at once, without a second wait for a
    // server that has just not answered.
    startServerDown_ = true;
    TellServerFailure(f.openError, f.openReply);
    return f.openRc;
  }
  // The login worked, so the next failure is a new one and may show its message again.
  serverTold_ = false;
  // Logged in, but the lists could not be read (a refused data connection):
  // no school would be named, which must not read as an empty group.
  if (!f.usersCame && ServerUnreachable(f.usersError)) TellServerFailure(f.usersError);
  else if (!f.serversCame && ServerUnreachable(f.serversError)) TellServerFailure(f.serversError, f.serversReply);
  // The first receive goes on over this session.
  if (!ownNumber_.empty()) startInbox_ = std::move(inbox);
  // The school names are kept even when the server list is missing: the message lists can still
  // name the senders, though the grid gets no rows.
  if (f.usersCame) {
    text::StringList lines;
    lines.LoadFromBytes(f.users);
    schools_ = ParseSchoolList(lines);
  }
  if (!f.usersCame || !f.serversCame) return -5;
  text::StringList serverLines;
  serverLines.LoadFromBytes(f.servers);
  rows_ = BuildGroupRows(schools_, ParseRegionServers(serverLines));
  for (size_t r = 0; r < rows_.size(); ++r) {
    const GroupRow& row = rows_[r];
    // The server data stay with the row, never in a cell.
    SGuser.SetRowCells(static_cast<int>(r), {row.number, row.name, row.regionCode, row.regionName});
  }
  return 0;
}

int TMainForm::LoadSchoolListFromDrive() {
  text::StringList lines;
  const std::u16string& drive = sharing_.server.dataDrive;
  // The drive must be a single letter; an empty or longer value ends here with -1 and schools_
  // unchanged.
  if (drive.size() != 1 || fs::LoadStringList(DriveSchoolListPath(drive), lines) != fs::kOk) return -1;
  RewriteDriveSchoolList(lines);
  schools_ = ParseSchoolList(lines);
  return 0;
}

// Gives an opened transport, or null with rc saying why. It runs on the receive's thread and so
// leaves its findings in rc, netCode and openReply_ for ReceiveMessages to show.
std::unique_ptr<InboxTransport> TMainForm::OwnInbox(int& rc, int& netCode) {
  rc = 0;
  netCode = net::kOk;
  const bool first = firstReceive_;
  // Used up by the first call whatever comes of it, so later receives open a connection of their
  // own.
  firstReceive_ = false;
  if (first && startInbox_) return std::move(startInbox_);
  if (first && startServerDown_) {
    // netCode stays kOk here, and by that ReceiveMessages knows that the failure has been told
    // already.
    rc = kInboxNoConnection;
    return nullptr;
  }
  std::unique_ptr<InboxTransport> inbox =
      sharing_.server.ftp ? FtpInbox(sharing_.server, FtpInboxFolder(sharing_.server.FtpBaseFolder, ownNumber_))
                          : DriveInbox(sharing_.server.dataDrive, ownNumber_);
  rc = inbox->Open();
  if (rc != 0) {
    netCode = inbox->LastError();
    // The reply is saved now because the transport is destroyed on return, before the message is
    // put together.
    openReply_ = inbox->LastReply();
    return nullptr;
  }
  return inbox;
}

void TMainForm::TellServerFailure(int netCode, std::u16string_view serverReply) {
  const std::u16string reason = ServerProblem(netCode, serverReply);
  // Each failure goes to the log, but the message box comes once until a login or a receive
  // succeeds and resets serverTold_. Otherwise the timer would bring it up at every interval while
  // the server is down.
  Skeleton().Services().log.WriteLog(
      {8, u"122", u"802", u"共有サーバー接続失敗", reason + u" " + text::FromUtf8(net::ErrorName(netCode))});
  if (serverTold_) return;
  serverTold_ = true;
  ShowMessage(std::u16string(kServerDownMessage) + u"\n" + reason);
}

void TMainForm::Notice(std::u16string_view text) {
  Losirase.SetCaption(text);
  Posirase.SetVisible(true);
  // The whole window, so the lists show what the notice counts while it holds.
  Notify(ui::Aspect::kRepaint);
  HoldNoticeForTest(text);
  // Holds the caller for two seconds, so what follows a notice starts after the panel has gone.
  proc::TheClock().SleepMs(kNoticeMs);
  Posirase.SetVisible(false);
}

// Type 0 receives and then tells how many messages are listed, type 1 only lists the box again,
// and type 2 receives and returns 1 if something new came. Type 0 gives 0 even when messages
// arrived. A failed receive returns its code before the lists are rebuilt, so they stay as they
// were.
int TMainForm::ReceiveMessages(int type) {
  bool found = false;
  if (type != 1) {
    const bool boxReady = EnsureBox(kReceiveBox);
    // Without an own number the inbox would be the whole Message folder.
    if (!ownNumber_.empty()) {
      int rc = 0, netCode = net::kOk;
      std::unique_ptr<InboxTransport> inbox;
      ReceiveCount count;
      // On a thread of its own, so the window stays drawn while the server
      // is slow; the opening and the transfers touch no control.
      // The services' lock keeps the oversized-message memory whole.
      runtime::ProgramServices& services = Skeleton().Services();
      App().WaitServiced({[&] {
        inbox = OwnInbox(rc, netCode);
        if (!inbox) return;
        count = ReceiveInto(*inbox, boxReady, services);
        inbox->Close();
      }});
      if (!inbox) {
        // A start whose server did not answer has said so already.
        if (netCode != net::kOk) TellServerFailure(netCode, openReply_);
        return rc;
      }
      // The session opened but the inbox could not be read. This is told like a lost connection,
      // so that it doesn't pass for an empty inbox.
      if (count.unreadable != 0) {
        TellServerFailure(count.unreadable, inbox->LastReply());
        return kInboxNoConnection;
      }
      serverTold_ = false;
      // Each once: later receives skip them without a download.
      const SchoolDirectory directory(schools_);
      for (const OversizedMessage& m : count.oversized) ShowMessage(OversizedText(m, directory.NameOf(m.name)));
      if (count.found == 0) Notice(kNoNewMessages);
      else found = true;
    }
  }
  // The listing after a read (type 1) leaves no line ticked, so what was
  // read is not what the delete acts on.
  ListReceiveBox(type != 1);
  // This counts the lines of the list, not the new arrivals: two new messages beside five listed
  // before are told as 7.
  if (type == 0)
    Notice(u"受信箱に " + text::IntToText(CLBitiran.Count()) + u" 件のメッセージがあります。");
  return type == 2 && found ? 1 : 0;
}

void TMainForm::ListReceiveBox(bool keepTicks) {
  EnsureBox(kReceiveBox);
  // One directory and one listing fill both lists, each in one batch.
  const SchoolDirectory directory(schools_);
  std::vector<ListedLine> lines = ReceiveBoxLines(directory, false);
  // CLBitiran gets the sorted copy and CLBrcvBox the order of the listing. The same message can
  // thus have a different index in each, which is why each list has its own name vector.
  std::vector<ListedLine> sorted = lines;
  // Lines that compare equal keep their order from the listing, so they don't change places from
  // one rebuild to the next.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ListedLine& a, const ListedLine& b) { return text::CompareText(a.line, b.line) < 0; });
  FillList(CLBitiran, std::move(sorted), receivedNames_, keepTicks);
  FillList(CLBrcvBox, std::move(lines), rcvBoxNames_, keepTicks);
}

void TMainForm::ListSendBox() {
  EnsureBox(kSendBox);
  FillList(CLBsndBox, SendBoxLines(SchoolDirectory(schools_)), sndBoxNames_);
}

void TMainForm::ResetSendPanel(bool keep) {
  // The text and both names are cleared in either case; keep decides only whether the panel stays
  // visible.
  Mmsg.Clear();
  Lsenduser.SetCaption(u"");
  Lrcvuser.SetCaption(u"");
  Psousin.SetVisible(true);
  if (!keep) Psousin.SetVisible(false);
}

// ---- writing and sending -----------------------------------------------------

void TMainForm::SetRecipient(std::u16string number, std::u16string name, const RegionServer* server) {
  recipientNumber_ = std::move(number);
  recipientName_ = std::move(name);
  recipientHasServer_ = server != nullptr;
  // Copied rather than pointed to, as the pointer leads into rows_. A null server leaves empty
  // values here, and recipientHasServer_ then makes RecipientInbox refuse an FTP send.
  recipientServer_ = server ? *server : RegionServer{};
}

void TMainForm::SGuserClick() {
  const int r = SGuser.Row();
  // The grid may have more rows than the group has schools. A click on an empty one stops here,
  // before the reset would wipe a message being written.
  if (r < 0 || r >= static_cast<int>(rows_.size()) || SGuser.Cell(0, r).empty()) return;
  // Has to come before the captions are set, because it clears Lsenduser.
  ResetSendPanel(true);
  const GroupRow& row = rows_[r];
  SetRecipient(row.number, row.name, row.hasServer ? &row.server : nullptr);
  Lsenduser.SetCaption(row.number + u":" + row.name);
  Lsousinexp.SetVisible(true);
  Psousin.SetVisible(true);
  Bhensin.SetVisible(false);
  Bsend.SetEnabled(true);
  Bdelmsg.SetEnabled(false);
  Mmsg.SetFocus();
}

// On a drive the school number alone finds the folder. On FTP the own settings are copied and
// given the recipient's server and login, while the remaining values stay the own ones; without a
// server for the recipient the result is null and the send fails.
std::unique_ptr<InboxTransport> TMainForm::RecipientInbox() {
  if (!sharing_.server.ftp) return DriveInbox(sharing_.server.dataDrive, recipientNumber_);
  if (!recipientHasServer_) return nullptr;
  settings::SharingServerValues server = sharing_.server;
  server.ftpServer = recipientServer_.server;
  server.ftpUser = recipientServer_.user;
  server.ftpPassword = recipientServer_.password;
  return FtpInbox(server, FtpInboxFolder(recipientServer_.baseFolder, recipientNumber_));
}

void TMainForm::BsendClick() {
  // The message is named after the sender's number, so without one nothing can be sent.
  if (ownNumber_.empty()) {
    ShowMessage(kBadSchoolMessage);
    return;
  }
  // One stamp serves both names. A message from 012 to 034 lies in the recipient's inbox under
  // 012, the sender, while the copy in the send box is filed under 034, the recipient.
  const std::u16string stamp = MessageStamp();
  const std::u16string name = MessageName(ownNumber_, stamp);
  const std::u16string copy = std::u16string(kSendBox) + u"\\" + MessageName(recipientNumber_, stamp);
  const std::string bytes = EncodeMessage(Mmsg.Text());
  bool sent = false;
  std::unique_ptr<InboxTransport> inbox = recipientNumber_.empty() ? nullptr : RecipientInbox();
  if (inbox && inbox->Open() == 0) {
    inbox->MakeFolder();
    // The name of this second, never over a message there: a taken name
    // fails the send, which the user may repeat.
    const auto exact = [&](const std::vector<std::u16string>& present) {
      for (const std::u16string& n : present)
        if (text::CompareText(n, name) == 0) return std::u16string();
      return name;
    };
    std::u16string placed;
    sent = inbox->PutNew(bytes, exact, placed) == 0;
    inbox->Close();
  }
  // The text, the recipient and the button are left as they are, so another click tries again with
  // a new stamp.
  if (!sent) {
    ShowMessage(kNotSentMessage);
    return;
  }
  // The sent copy stays after a power cut: its folder entry is synced too.
  const bool copied = EnsureBox(kSendBox) && fs::CreateExclusive(copy, bytes) == fs::kOk &&
                      fs::SyncFolder(kSendBox) == fs::kOk;
  // The message is with the recipient by now, so a copy that could not be saved is told separately
  // and doesn't turn the send into a failure.
  ShowMessage(kSentMessage);
  if (!copied) ShowMessage(fs::WithWriteFailure(kCopyNotSavedMessage, copy));
  Mmsg.Clear();
  Lsenduser.SetCaption(u"");
  Lsousinexp.SetVisible(false);
  Bsend.SetEnabled(false);
  Psousin.SetVisible(false);
  ListSendBox();
}

// ---- the received list -------------------------------------------------------

void TMainForm::CLBitiranClick() {
  const int i = CLBitiran.ItemIndex();
  if (i < 0 || i >= static_cast<int>(receivedNames_.size())) return;
  // A click on a ticked line only takes the tick and the shown text away; a click on an unticked
  // one opens the message.
  if (CLBitiran.Checked(i)) {
    CLBitiran.SetChecked(i, false);
    Mmsg.Clear();
    Lrcvuser.SetCaption(u"");
    Bhensin.SetVisible(false);
    return;
  }
  if (CLBitiran.Item(i).find(u"から)") == std::u16string::npos) {
    ShowMessage(kBadLineMessage);
    return;
  }
  // A copy, not a reference: ReceiveMessages(1) below rebuilds receivedNames_ while the name is
  // still part of this click.
  const std::u16string name = receivedNames_[i];
  const std::u16string sender = SchoolOfName(name);
  CLBitiran.SetChecked(i, true);
  Bkariuke.SetVisible(false);
  Lsousinexp.SetVisible(false);
  // A reply goes to the grid row of the sender's number, never to anything
  // the message names; without a row there is no server to send to.
  const int value = SchoolNumberValue(sender);
  // Numbers are matched by value, not as text. A sender whose value is 0 matches no row, even one
  // whose own number also comes out as 0.
  const GroupRow* match = nullptr;
  for (const GroupRow& row : rows_)
    if (value && SchoolNumberValue(row.number) == value) {
      match = &row;
      break;
    }
  if (match) {
    senderLine_ = match->number + u":" + match->name;
    SetRecipient(match->number, match->name, match->hasServer ? &match->server : nullptr);
  } else {
    // Without a grid row the school list may still give a name to show. The recipient then has no
    // server: a reply can go over a shared drive, where the number is enough, but not over FTP.
    const SchoolDirectory directory(schools_);
    const std::u16string_view known = directory.NameOf(sender);
    senderLine_ = value && known != kUnknownSchool ? SchoolNumberText(sender) + u":" + std::u16string(known)
                                                   : std::u16string(kUnknownSchool);
    SetRecipient(SchoolNumberText(sender), std::u16string(known), nullptr);
  }
  Lrcvuser.SetCaption(senderLine_);
  if (IsBorrowRequest(name)) Bkariuke.SetVisible(true);
  const std::u16string path = std::u16string(kReceiveBox) + u"\\" + name;
  std::string bytes;
  if (ReadBoxMessage(path, bytes) != fs::kOk) {
    ShowMessage(kBadFileMessage);
    return;
  }
  Mmsg.SetText(DecodeMessage(bytes));
  MarkMessageRead(path);
  // From here on the message goes by its read name, whatever form the list held at the click.
  openName_ = ReadFormOf(name);
  fs::SetCurrentDirectory(programFolder_);
  // Type 1 contacts no server. It lists the box again after the read mark, with this message still
  // chosen but the tick set above gone, so the next click on it opens it once more.
  ReceiveMessages(1);
  Bhensin.SetVisible(true);
  Bdelmsg.SetEnabled(!SharingPage().empty());
}

void TMainForm::BhensinClick() {
  Lrcvuser.SetCaption(u"");
  text::StringList lines;
  // Each line is quoted, so "OK" becomes " > OK", and the answer is written into the same field.
  // The recipient was set when the message was opened.
  for (const std::u16string& line : Mmsg.Lines().Lines()) lines.Add(u" > " + line);
  Mmsg.SetLines(lines);
  Lsenduser.SetCaption(senderLine_);
  Psousin.SetVisible(true);
  Lsousinexp.SetVisible(true);
  Bhensin.SetVisible(false);
  Bsend.SetEnabled(true);
  Mmsg.SetFocus();
}

void TMainForm::DeleteOnWebServer(std::u16string_view folder, std::u16string_view name) {
  const std::u16string page = SharingPage();
  if (page.empty()) return;
  // Both values are encoded so that a character such as & or # can't cut the query short. The
  // browser makes the request, and its outcome doesn't come back here.
  shell::Open(page + u"delmsg.php?fdr=" + PercentEncoded(folder) + u"&msgnm=" + PercentEncoded(name), u"Open");
}

void TMainForm::BdelmsgClick() {
  if (SharingPage().empty() || ownNumber_.empty()) {
    Bdelmsg.SetEnabled(false);
    return;
  }
  // Runs from the end because each deletion moves the later lines up: with 1 and 3 ticked, taking
  // 3 first leaves 1 in its place.
  for (int i = CLBitiran.Count() - 1; i >= 0; --i) {
    if (!CLBitiran.Checked(i) || i >= static_cast<int>(receivedNames_.size())) continue;
    // The local name may carry the read mark, so it's turned into the form the server uses.
    DeleteOnWebServer(ownNumber_, ServerFormOf(receivedNames_[i]));
    CLBitiran.DeleteItem(i);
    receivedNames_.erase(receivedNames_.begin() + i);
  }
  Bdelmsg.SetEnabled(false);
}

int TMainForm::RegisterBorrowedItem() {
  // The entry is built from the text now in Mmsg and from the sender line of the opened message. A
  // result above 0 counts as registered.
  const int rc = AppendBorrowEntry(Skeleton().Services(),
                                   BorrowEntryFields(Mmsg.Lines(), senderLine_, sharing_.server.OwnRegionCode));
  return rc > 0 ? 0 : -1;
}

void TMainForm::BkariukeClick() {
  // Hidden before the entry is written, so a second click can't register the same message again
  // until it is opened anew.
  Bkariuke.SetVisible(false);
  if (RegisterBorrowedItem() != 0) {
    ShowMessage(kNotRegisteredMessage);
    return;
  }
  const runtime::CommandLineRow* row = runtime::FindCommandLine(u"bx41message", u"borrow");
  const runtime::LogRecord record{0, u"104", u"005", u"相互貸借", u"コール"};
  runtime::LaunchRequest request;
  request.startDirectory = Skeleton().StartDirectory();
  request.log = &Skeleton().Services().log;
  request.record = &record;
  // Without a row in the command table nothing is started, but the entry made above stays.
  if (row) (void)runtime::LaunchProgram(*row, request);
}

void TMainForm::LmclearClick() {
  // The stored recipient isn't cleared here, so Bsend is disabled until a school is chosen or a
  // reply begun.
  Mmsg.Clear();
  Lrcvuser.SetCaption(u"");
  Lsenduser.SetCaption(u"");
  Bhensin.SetVisible(false);
  Bsend.SetEnabled(false);
}

void TMainForm::BcheckallClick() {
  for (int i = 0; i < CLBitiran.Count(); ++i) CLBitiran.SetChecked(i, true);
  Bdelmsg.SetEnabled(CLBitiran.Count() > 0 && !SharingPage().empty());
}

void TMainForm::BcheckclearClick() {
  for (int i = 0; i < CLBitiran.Count(); ++i) CLBitiran.SetChecked(i, false);
  Bdelmsg.SetEnabled(false);
}

void TMainForm::BcheckClick() {
  ReceiveMessages(0);
  ListSendBox();
}

// ---- the box panel -----------------------------------------------------------

void TMainForm::BmsgboxClick() { PmBox.SetVisible(!PmBox.Visible()); }

void TMainForm::CLBrcvBoxClick() {
  const int i = CLBrcvBox.ItemIndex();
  if (i < 0 || i >= static_cast<int>(rcvBoxNames_.size())) return;
  if (CLBrcvBox.Item(i).find(u"から)") == std::u16string::npos) {
    ShowMessage(kBadLineMessage);
    return;
  }
  // Reading from this panel doesn't mark the message as read, unlike a click in CLBitiran.
  const std::u16string path = std::u16string(kReceiveBox) + u"\\" + rcvBoxNames_[i];
  std::string bytes;
  if (ReadBoxMessage(path, bytes) != fs::kOk) {
    ShowMessage(kNotInReceiveBox);
    return;
  }
  // These three are set together, and only after the file was read. BdelselClick works on them, so
  // it deletes the message shown in Mmsg2 and not the ticked lines.
  boxFile_ = path;
  boxTarget_ = &CLBrcvBox;
  boxNames_ = &rcvBoxNames_;
  Mmsg2.SetText(DecodeMessage(bytes));
  Bdelsel.SetEnabled(true);
  Bcansel.SetEnabled(true);
}

void TMainForm::CLBsndBoxClick() {
  const int i = CLBsndBox.ItemIndex();
  if (i < 0 || i >= static_cast<int>(sndBoxNames_.size())) return;
  // Lines of the send box name the recipient and are known by "へ)", where received ones have
  // "から)".
  if (CLBsndBox.Item(i).find(u"へ)") == std::u16string::npos) {
    ShowMessage(kBadLineMessage);
    return;
  }
  const std::u16string path = std::u16string(kSendBox) + u"\\" + sndBoxNames_[i];
  std::string bytes;
  if (ReadBoxMessage(path, bytes) != fs::kOk) {
    ShowMessage(kNotInSendBox);
    return;
  }
  boxFile_ = path;
  boxTarget_ = &CLBsndBox;
  boxNames_ = &sndBoxNames_;
  Mmsg2.SetText(DecodeMessage(bytes));
  Bdelsel.SetEnabled(true);
  Bcansel.SetEnabled(true);
}

void TMainForm::BdelselClick() {
  // The checks run from left to right, so DeleteFile is called only for a chosen file that still
  // exists. The line below is taken off the list even if the file had gone already, but then no
  // message says it was deleted.
  const bool deleted = !boxFile_.empty() && fs::FileExists(boxFile_) && fs::DeleteFile(boxFile_) == fs::kOk;
  if (boxTarget_ && boxNames_) {
    // The line of the chosen file, wherever a listing since has put it.
    const std::u16string name = boxFile_.substr(boxFile_.rfind(u'\\') + 1);
    auto it = std::find(boxNames_->begin(), boxNames_->end(), name);
    if (it != boxNames_->end()) {
      boxTarget_->DeleteItem(static_cast<int>(it - boxNames_->begin()));
      boxNames_->erase(it);
    }
  }
  if (deleted) ShowMessage(kDeletedMessage);
  BcanselClick();
  // With the file and both pointers cleared, a further call finds nothing to delete.
  boxFile_.clear();
  boxTarget_ = nullptr;
  boxNames_ = nullptr;
}

void TMainForm::BcanselClick() {
  // Empties the view and locks both buttons. boxFile_ stays set, but Bdelsel is enabled again only
  // by a click that chooses a file anew.
  Mmsg2.Clear();
  Bdelsel.SetEnabled(false);
  Bcansel.SetEnabled(false);
}

// ---- the timer ---------------------------------------------------------------

void TMainForm::LoadReceiveInterval() {
  // One index drives both the timer and the combo box, so the choice on screen is the interval in
  // use.
  intervalIndex_ = LoadReceiveIntervalIndex();
  Ttimer.SetInterval(IntervalMs(intervalIndex_));
  CBsettime.SetItemIndex(intervalIndex_);
}

void TMainForm::CBsettimeChange() {
  const int index = CBsettime.ItemIndex();
  // ItemIndex is negative when nothing is chosen; such a value must reach neither IntervalMs nor
  // the stored setting.
  if (index < 0 || index >= kIntervalCount) return;
  intervalIndex_ = index;
  Ttimer.SetInterval(IntervalMs(index));
  SaveReceiveIntervalIndex(index);
}

void TMainForm::LminimizeClick() {
  Minimize();
  Ttimer.SetEnabled(true);
}

void TMainForm::TtimerTimer() {
  // Only 1, new messages, brings the window back. Nothing new and a failed receive both minimize
  // it again until the next tick.
  if (ReceiveMessages(2) == 1) Restore();
  else Minimize();
}

void CreateForms(ui::Application& app) { runtime::CreateForms<TMainForm>(app); }

}  // namespace loans::message
