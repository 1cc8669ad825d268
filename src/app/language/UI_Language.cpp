#include "app/language/UI_Language.h"

namespace {

struct Row {
  std::string* field;
  const char* chinese;
  const char* english;
};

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
};

}  // namespace

void UI_Language::SelectLanguage(int language) {
  if (language == 1) SelectEnglish();
  else SelectChinese();
}

void UI_Language::SelectEnglish() {
  for (const Row& r : kRows) *r.field = r.english;
  for (const Row& r : kOwnRows) *r.field = r.english;
}

void UI_Language::SelectChinese() {
  for (const Row& r : kRows) *r.field = r.chinese;
  for (const Row& r : kOwnRows) *r.field = r.chinese;
}
