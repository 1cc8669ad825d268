/*
 * Switches the app's texts between Chinese and English by overwriting shared strings. Three tables
 * pair the address of a static UI_Language string with its two texts, and selecting a language
 * walks all three and assigns the matching column. Code that reads a string afterwards gets the
 * new text, while a copy taken earlier keeps the old one, so a screen already showing such a copy
 * has to fetch it again. Nothing here remembers which language is active. A string without a row
 * is left untouched by a switch.
 */
#include "app/language/UI_Language.h"

namespace {

// One text in both languages. A row owns nothing: it points to a string defined elsewhere and to
// two literals that live as long as the program. It is a plain aggregate filled in the order
// field, Chinese, English, and swapping the two texts would still compile. Leaving out the last
// one compiles too, but sets it to null. So check a new row for three entries in this order.
struct Row {
  // Must point to a real string, since the Select functions write through it without a test. The
  // tables are const, but that fixes only the pointer; the string behind it stays writable. If two
  // rows named the same field, the later one would win, with kRows applied first, then kOwnRows,
  // then kCadenceRows.
  std::string* field;
  // Must not be null, because assigning a null pointer to a std::string is undefined; use "" for a
  // text that should be blank. These are narrow literals, so their bytes depend on the character
  // set the compiler is told to use, and size() on the resulting string counts bytes, not
  // characters. The Chinese month names already end in 月, which is why the date formats have no 月
  // after %M; change both together.
  const char* chinese;
  // The same rule on null applies. Some texts have a structure that a translation must keep:
  // RecordsWeekdays holds seven names from Monday on and RecordsMonths twelve from January on,
  // separated by commas without spaces, and the date formats contain %Y, %M and %D. Some pieces,
  // such as "Device: " and " (last connected)", carry a space at one end that is needed when they
  // are joined to other text. Long texts may be split into adjacent literals, which the compiler
  // joins without adding a space.
  const char* english;
};

// Rows are found by field, never by text, so equal Chinese does not mean equal English: 保存 is
// "save" for Save, "Store" for CalibrationStore and "Save" for CadenceSave. To add a text, declare
// and define the string in UI_Language and add one row to one of the three tables; the loops take
// their length from the arrays. The tables contain only addresses and literals and are ready
// before dynamic initialisation, but the strings they point to may not be constructed by then.
// Select a language from running code, not from the constructor of another static object.
const Row kRows[] = {
    {&UI_Language::UserName, "用户名", "user name"},
    {&UI_Language::Password, "密码", "password"},
    {&UI_Language::ResetPassword, "重置密码", "reset password"},
    {&UI_Language::SignIn, "注册", "sign in"},
    {&UI_Language::SignOut, "注销", "account deletion"},
    {&UI_Language::LogIn, "登入", "log in"},
    {&UI_Language::InputUserName, "输入手机号", "input user name"},
    {&UI_Language::InputPassword, "输入密码", "input password"},
    {&UI_Language::ClickToUpgrade, "点击升级APP", "click to upgrade"},
    {&UI_Language::Email, "邮箱", "email"},
    {&UI_Language::InputEmail, "输入邮箱", "input email"},
    {&UI_Language::GetVerificationCode, "获取验证码", "get verification"},
    {&UI_Language::VerificationCode, "验证码", "verification"},
    {&UI_Language::InputVerificationCode, "输入验证码", "input verification code"},
    {&UI_Language::NewPassword, "新密码", "password"},
    {&UI_Language::Exit, "退出", "exit"},
    {&UI_Language::Achievements, "成就", "achievements"},
    {&UI_Language::ConnectBluetooth, "连接蓝牙", "bluetooth"},
    {&UI_Language::CalibrateDevice, "校准设备", "calibrate device"},
    {&UI_Language::ClickConnect, "点击连接设备", "click connect"},
    {&UI_Language::ClickDisconnect, "断开:", "disconnect:"},
    {&UI_Language::Scan, "扫描", "scan"},
    {&UI_Language::Continue, "继续游戏", "continue"},
    {&UI_Language::ExitGame, "退出游戏", "exit game"},
    {&UI_Language::MovementNumber, "运动次数", "sport"},
    {&UI_Language::MovementTime, "运动时间", "time"},
    {&UI_Language::GameAchievements, "游戏成就", "score"},
    {&UI_Language::TotalMovementNumber, "总运动次数", "total sport"},
    {&UI_Language::TotalMovementTime, "总运动时间", "total time"},
    {&UI_Language::TotalGameAchievements, "总游戏成就", "total score"},
    {&UI_Language::Calibrate_device_by_stepping_left_and_right, "左右踩校准设备",
     "Calibrate device by stepping left and right"},
    {&UI_Language::The_length_of_the_username_is_not_enough, "用户名长度不够",
     "The length of the username is not enough"},
    {&UI_Language::The_length_of_the_password_is_not_enough, "密码长度不够",
     "The length of the password  is not enough"},
    {&UI_Language::The_network_request_fails, "网络请求失败", "The network request fails"},
    {&UI_Language::The_username_or_password_is_incorrect, "用户名或密码错误",
     "The username or password is incorrect"},
    {&UI_Language::Login_successful, "登入成功", "Login successful"},
    {&UI_Language::Sign_in_successful, "注册成功", "Sign in successful"},
    {&UI_Language::Sign_out_successful, "注销成功", "account deletion successful"},
    {&UI_Language::Choose_another_username, "用户名被占用，换一个用户名",
     "The username has been occupied. Choose another username."},
    {&UI_Language::email_name_is_incorrect, "邮箱名错误", "email name is incorrect"},
    {&UI_Language::user_name_does_not_exist, "用户不存在", "user name does not exist"},
    {&UI_Language::Failed_to_send_the_verification_code, "验证码发送失败",
     "Failed to send the verification code. Procedure"},
    {&UI_Language::verification_code_is_sent_successfully, "验证码发送成功",
     "verification code is sent successfully"},
    {&UI_Language::Verification_code_error, "验证码错误", "Verification code error"},
    {&UI_Language::Password_reset_succeeded, "密码重置成功", "Password reset succeeded"},
    {&UI_Language::Time, "运动时间", "time"},
    {&UI_Language::Sport, "运动量", "sport"},
    {&UI_Language::Score, "成绩", "score"},
    {&UI_Language::week, "周", "week"},
    {&UI_Language::month, "月", "month"},
    {&UI_Language::year, "年", "year"},
    {&UI_Language::Yes, "确认", "yes"},
    {&UI_Language::No, "取消", "no"},
    {&UI_Language::SignOutMsg, "注销后将用户数据将全部删除，是否确认注销账号?",
     "After cancellation, all user data will be deleted. Are you sure you want to cancel your account?"},
    {&UI_Language::Too_many_attempts_try_again_later, "尝试次数过多，请稍后再试", "too many attempts, try again later"},
};

// Our own texts, kept apart from the table above.
const Row kOwnRows[] = {
    // Records panel.
    {&UI_Language::RecordsTitle, "运动记录", "Records"},
    {&UI_Language::RecordsTotal, "合计", "Total"},
    {&UI_Language::RecordsMeanPerDay, "平均（每个运动日）", "Average per day with exercise"},
    {&UI_Language::RecordsMeanPerMonth, "平均（每个运动月）", "Average per month with exercise"},
    {&UI_Language::RecordsPrevious, "上一段", "Previous"},
    {&UI_Language::RecordsNext, "下一段", "Next"},
    {&UI_Language::RecordsLoading, "正在加载…", "Loading…"},
    {&UI_Language::RecordsNoData, "这段时间没有运动记录", "No exercise recorded in this period"},
    {&UI_Language::RecordsNotLoggedIn, "请先登入，才能查看运动记录", "Log in to see your records"},
    {&UI_Language::RecordsConnectDevice, "请先连接设备：记录按设备类型查看", "Connect a device first: records are shown per device type"},
    {&UI_Language::RecordsBadReply, "服务器的回复无法读取，显示的仍是之前的数据", "The server's reply could not be read; the previous data stays"},
    {&UI_Language::RecordsKeptPrevious, "显示的仍是之前的数据", "the previous data stays"},
    {&UI_Language::RecordsDevice, "设备：", "Device: "},
    {&UI_Language::RecordsLastDevice, "（上次连接）", " (last connected)"},
    {&UI_Language::RecordsMinutes, "分钟", "minutes"},
    {&UI_Language::RecordsHours, "小时", "hours"},
    {&UI_Language::RecordsWeekdays, "一,二,三,四,五,六,日", "Mon,Tue,Wed,Thu,Fri,Sat,Sun"},
    {&UI_Language::RecordsMonths, "1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月", "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec"},
    {&UI_Language::RecordsModeStepper, "踏步机", "stepper"},
    {&UI_Language::RecordsModeHandGrip, "握力器", "hand grip"},
    {&UI_Language::RecordsModeRun, "跑步", "run"},
    {&UI_Language::RecordsModeRide, "骑行", "ride"},
    {&UI_Language::RecordsModeJump, "跳绳", "jump"},
    {&UI_Language::RecordsDateFormat, "%M%D日", "%M %D"},
    {&UI_Language::RecordsMonthFormat, "%Y年%M", "%M %Y"},
    {&UI_Language::RecordsYearFormat, "%Y年", "%Y"},
    {&UI_Language::RecordsServerFailed, "服务器未能查询记录", "The server could not look up the records"},
    {&UI_Language::GameOver, "游戏结束", "Game over"},
    {&UI_Language::ThisGame, "本局", "This game"},
    {&UI_Language::AllGames, "累计", "Total"},
    {&UI_Language::PlayAgainHint, "踩动或握紧设备再来一局", "Move the device to play again"},
    {&UI_Language::Uploading, "正在上传…", "Uploading…"},
    {&UI_Language::UploadKeptForLater, "网络不可用：本次成绩已保存，将在下次上传时发送",
     "Upload failed: your play is saved and will be sent later"},
    {&UI_Language::UploadNotKept, "上传失败，且本次成绩无法保存到磁盘（磁盘已满或无写入权限）；应用运行期间会继续尝试",
     "Upload failed and your play could not be saved to disk (disk full or not writable); the app keeps trying "
     "while it runs"},
    {&UI_Language::UploadRefused, "服务器拒绝了本次成绩；已另存，可在日志中找到文件",
     "The server refused this play; it was set aside in a file named in the log"},
    {&UI_Language::MovesBar, "运动", "Moves"},
    {&UI_Language::ScoreBar, "得分", "Score"},
    {&UI_Language::EndButton, "结束", "End"},
    {&UI_Language::SimConnecting, "正在连接模拟设备…", "Connecting the simulated device…"},
    {&UI_Language::SimNotConnected, "模拟设备未能连接", "The simulated device did not connect"},
    {&UI_Language::NoDeviceConnected, "未连接设备", "No device connected"},
    {&UI_Language::CalibrationNoDevice, "未连接设备，校准未保存", "No device connected: calibration not stored"},
    {&UI_Language::CalibrationNeedsSteps, "请左右踩动后再保存，校准未保存",
     "Step left and right first: calibration not stored"},
    {&UI_Language::CalibrationNotStored, "校准未能保存", "The calibration could not be stored"},
    {&UI_Language::CalibrationStored, "校准已保存", "Calibration stored"},
    {&UI_Language::CalibrationReset, "重新测量", "Reset"},
    {&UI_Language::CalibrationStore, "保存", "Store"},
    // Video feed screens
    {&UI_Language::VideoCount, "视频", "Videos"},
    {&UI_Language::LikeCount, "点赞", "Likes"},
    {&UI_Language::VideoMenu, "菜单", "Menu"},
    {&UI_Language::NoWebView, "无法显示网页", "The web page cannot be shown"},
    // Account, start-up and settings screens.
    {&UI_Language::Password_not_remembered, "密码未记住：系统密钥环（Secret Service）不可用，下次需重新输入", "Password not remembered: no system keyring (Secret Service) is available, type it again next time"},
    {&UI_Language::EmailOptional, "邮箱(可选)", "email (optional)"},
    {&UI_Language::Get_a_new_code, "用户名或邮箱与获取验证码时不同，请重新获取验证码", "The user name or email differs from the code request: get a new code"},
    {&UI_Language::AgreementTitle, "用户协议与隐私政策", "User agreement and privacy policy"},
    {&UI_Language::AgreementIntro, "使用本应用前，请阅读并同意《用户协议》和《隐私政策》。", "Before using the app, please read and accept the user agreement and the privacy policy."},
    {&UI_Language::UserAgreement, "用户协议", "User agreement"},
    {&UI_Language::PrivacyPolicy, "隐私政策", "Privacy policy"},
    {&UI_Language::Agree, "同意", "Agree"},
    {&UI_Language::Disagree, "不同意", "Disagree"},
    {&UI_Language::Close, "关闭", "Close"},
    {&UI_Language::UserAgreementText, "本应用把训练设备的运动数据变成游戏。你的运动次数、运动时间和游戏成绩会上传到你的账户，用于显示记录。请勿把账户借给他人使用。我们可能更新本协议，更新后继续使用即表示同意。", "The app turns the exercise of your training device into play. The exercise count, time and game score of each play are uploaded to your account to show your records. Do not lend your account to others. We may update this agreement; using the app after an update means you accept it."},
    {&UI_Language::PrivacyText, "我们只保存：用户名、可选的邮箱（仅用于发送重置验证码）、每局的运动数据。密码在服务器上以不可逆的方式保存，在本机保存在系统密钥环中。注销账户会删除账户。", "We keep only: your user name, an optional e-mail address (used only to send reset codes) and the exercise data of each play. The password is stored one-way hashed on the server and in the system keyring on this computer. Deleting the account removes the account."},
    {&UI_Language::CheckingForUpdate, "正在检查更新…", "Checking for updates…"},
    {&UI_Language::SettingsTitle, "设置", "Settings"},
    {&UI_Language::Language, "语言", "language"},
    {&UI_Language::DeviceSetting, "设备", "device"},
    {&UI_Language::DeviceSim, "模拟设备", "simulated"},
    {&UI_Language::DeviceBluez, "蓝牙设备", "Bluetooth"},
    {&UI_Language::SimPattern, "模拟方式", "simulated pattern"},
    {&UI_Language::PatternFixed, "固定节奏", "fixed"},
    {&UI_Language::PatternPerson, "像真人", "person-like"},
    {&UI_Language::BackendAddress, "服务器地址", "backend address"},
    {&UI_Language::Sound, "声音", "sound"},
    {&UI_Language::SoundOn, "开", "on"},
    {&UI_Language::Save, "保存", "save"},
    {&UI_Language::Back, "返回", "back"},
    {&UI_Language::SettingsSaved, "设置已保存", "Settings saved"},
    {&UI_Language::RestartNeeded, "设备、模拟方式和声音在重启应用后生效", "Device, simulated pattern and sound take effect after a restart"},
    {&UI_Language::SettingsNotSaved, "设置未能保存：", "Settings not saved: "},
    {&UI_Language::AddressRefused, "地址被拒绝：只允许 https 或本机（127.0.0.1、localhost）地址", "Address refused: only https, or http to this computer (127.0.0.1, localhost)"},
};

// Cadence sports.
const Row kCadenceRows[] = {
    {&UI_Language::CadenceRunTitle, "跑步", "Run"},
    {&UI_Language::CadenceRideTitle, "骑行", "Ride"},
    {&UI_Language::CadenceSteps, "步数", "Steps"},
    {&UI_Language::CadenceRevolutions, "圈数", "Revolutions"},
    {&UI_Language::CadenceTime, "时间", "Time"},
    {&UI_Language::CadenceDistance, "距离 (公里)", "Distance (km)"},
    {&UI_Language::CadenceParams, "参数", "Parameters"},
    {&UI_Language::CadenceParamTitle, "设备参数", "Device parameters"},
    {&UI_Language::CadenceTurnSensitivity, "灵敏度", "Sensitivity"},
    {&UI_Language::CadenceRunSpeed, "跑速", "Run speed"},
    {&UI_Language::CadenceFastSpeed, "快速", "Fast speed"},
    {&UI_Language::CadenceParamSet, "写入", "Set"},
    {&UI_Language::CadenceParamReset, "默认值", "Defaults"},
    {&UI_Language::CadenceParamClose, "关闭", "Close"},
    {&UI_Language::CadenceParamReading, "正在读取设备参数…", "Reading the device's parameters…"},
    {&UI_Language::CadenceParamRead, "已读取设备参数", "Parameters read from the device"},
    {&UI_Language::CadenceParamWritten, "参数已写入设备", "Parameters written to the device"},
    {&UI_Language::CadenceParamDefaults, "已填入默认值，点击写入后生效", "Defaults filled in; press Set to write them"},
    {&UI_Language::CadenceParamRange, "请输入 0 到 255 之间的整数", "enter a whole number from 0 to 255"},
    {&UI_Language::CadenceRunSport, "跑跳运动", "Run"},
    {&UI_Language::CadenceRideSport, "骑行运动", "Ride"},
    {&UI_Language::CadenceStoredScore, "设备中保存的成绩", "Score stored on the device"},
    {&UI_Language::CadenceCount, "次数", "Count"},
    {&UI_Language::CadenceSave, "保存", "Save"},
    {&UI_Language::CadenceDiscard, "放弃", "Discard"},
    {&UI_Language::CadenceMenuTitle, "踏频设备", "Cadence device"},
    {&UI_Language::CadenceScoreKept, "设备中的成绩尚未读取，已保留在设备中", "The score stored on the device has not been read yet; it stays on the device"},
};

}  // namespace

// Takes the language as a number, in the order of the language drop-down: 0 for Chinese, 1 for
// English. There is no error result, since any number other than 1 selects Chinese, so a missing
// or damaged setting read as 0 or -1 still leaves a complete set of texts.
void UI_Language::SelectLanguage(int language) {
  // For example, 1 turns Yes into "yes", while 0, 2 and -1 all turn it into "确认".
  if (language == 1) SelectEnglish();
  else SelectChinese();
}

// Copies the English column into the strings. The string objects stay where they are, so a
// reference or pointer to one remains valid and sees the new text, but a pointer obtained from
// c_str() before the switch may dangle afterwards. There is no lock, so no other thread may read
// these strings while this runs. Selecting the same language twice simply writes the same texts
// again.
void UI_Language::SelectEnglish() {
  for (const Row& r : kRows) *r.field = r.english;
  for (const Row& r : kOwnRows) *r.field = r.english;
  // A further table would need its own loop here and in SelectChinese. With a loop in only one of
  // them, its strings would keep that language after switching to the other.
  for (const Row& r : kCadenceRows) *r.field = r.english;
}

// The counterpart of SelectEnglish, with the same three tables in the same order and the same
// effect on references and c_str() pointers. Both functions cover the same rows, so a switch there
// and back restores each listed string and leaves no mix of languages.
void UI_Language::SelectChinese() {
  for (const Row& r : kRows) *r.field = r.chinese;
  for (const Row& r : kOwnRows) *r.field = r.chinese;
  // Assignment replaces the whole content: CadenceSteps goes from "Steps" to "步数", and anything
  // code had appended to the string in between is lost. Text put together at run time therefore
  // belongs in a separate string.
  for (const Row& r : kCadenceRows) *r.field = r.chinese;
}
