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

}  // namespace

void UI_Language::SelectLanguage(int language) {
  if (language == 1) SelectEnglish();
  else SelectChinese();
}

void UI_Language::SelectEnglish() {
  for (const Row& r : kRows) *r.field = r.english;
}

void UI_Language::SelectChinese() {
  for (const Row& r : kRows) *r.field = r.chinese;
}
