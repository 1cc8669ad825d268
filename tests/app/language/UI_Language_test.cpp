#include "app/language/UI_Language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Both columns letter for letter, addressed through the fields themselves.
struct TextRow {
  const char* key;
  std::string* field;
  const char* chinese;
  const char* english;
};

#define TEXT(key, chinese, english) {#key, &UI_Language::key, chinese, english}
const TextRow kTexts[] = {
    TEXT(UserName, "用户名", "user name"),
    TEXT(Password, "密码", "password"),
    TEXT(ResetPassword, "重置密码", "reset password"),
    TEXT(SignIn, "注册", "sign in"),
    TEXT(SignOut, "注销", "account deletion"),
    TEXT(LogIn, "登入", "log in"),
    TEXT(InputUserName, "输入手机号", "input user name"),
    TEXT(InputPassword, "输入密码", "input password"),
    TEXT(ClickToUpgrade, "点击升级APP", "click to upgrade"),
    TEXT(Email, "邮箱", "email"),
    TEXT(InputEmail, "输入邮箱", "input email"),
    TEXT(GetVerificationCode, "获取验证码", "get verification"),
    TEXT(VerificationCode, "验证码", "verification"),
    TEXT(InputVerificationCode, "输入验证码", "input verification code"),
    TEXT(NewPassword, "新密码", "password"),
    TEXT(Exit, "退出", "exit"),
    TEXT(Achievements, "成就", "achievements"),
    TEXT(ConnectBluetooth, "连接蓝牙", "bluetooth"),
    TEXT(CalibrateDevice, "校准设备", "calibrate device"),
    TEXT(ClickConnect, "点击连接设备", "click connect"),
    TEXT(ClickDisconnect, "断开:", "disconnect:"),
    TEXT(Scan, "扫描", "scan"),
    TEXT(Continue, "继续游戏", "continue"),
    TEXT(ExitGame, "退出游戏", "exit game"),
    TEXT(MovementNumber, "运动次数", "sport"),
    TEXT(MovementTime, "运动时间", "time"),
    TEXT(GameAchievements, "游戏成就", "score"),
    TEXT(TotalMovementNumber, "总运动次数", "total sport"),
    TEXT(TotalMovementTime, "总运动时间", "total time"),
    TEXT(TotalGameAchievements, "总游戏成就", "total score"),
    TEXT(Calibrate_device_by_stepping_left_and_right, "左右踩校准设备", "Calibrate device by stepping left and right"),
    TEXT(The_length_of_the_username_is_not_enough, "用户名长度不够", "The length of the username is not enough"),
    TEXT(The_length_of_the_password_is_not_enough, "密码长度不够", "The length of the password  is not enough"),
    TEXT(The_network_request_fails, "网络请求失败", "The network request fails"),
    TEXT(The_username_or_password_is_incorrect, "用户名或密码错误", "The username or password is incorrect"),
    TEXT(Login_successful, "登入成功", "Login successful"),
    TEXT(Sign_in_successful, "注册成功", "Sign in successful"),
    TEXT(Sign_out_successful, "注销成功", "account deletion successful"),
    TEXT(Choose_another_username, "用户名被占用，换一个用户名", "The username has been occupied. Choose another username."),
    TEXT(email_name_is_incorrect, "邮箱名错误", "email name is incorrect"),
    TEXT(user_name_does_not_exist, "用户不存在", "user name does not exist"),
    TEXT(Failed_to_send_the_verification_code, "验证码发送失败", "Failed to send the verification code. Procedure"),
    TEXT(verification_code_is_sent_successfully, "验证码发送成功", "verification code is sent successfully"),
    TEXT(Verification_code_error, "验证码错误", "Verification code error"),
    TEXT(Password_reset_succeeded, "密码重置成功", "Password reset succeeded"),
    TEXT(Time, "运动时间", "time"),
    TEXT(Sport, "运动量", "sport"),
    TEXT(Score, "成绩", "score"),
    TEXT(week, "周", "week"),
    TEXT(month, "月", "month"),
    TEXT(year, "年", "year"),
    TEXT(Yes, "确认", "yes"),
    TEXT(No, "取消", "no"),
    TEXT(SignOutMsg, "注销后将用户数据将全部删除，是否确认注销账号?",
         "After cancellation, all user data will be deleted. Are you sure you want to cancel your account?"),
    TEXT(Too_many_attempts_try_again_later, "尝试次数过多，请稍后再试", "too many attempts, try again later"),
};
#undef TEXT

// The table is process-wide; leave it as the app starts every other test.
class UI_LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { UI_Language::SelectChinese(); }
};

TEST_F(UI_LanguageTest, EachSelectionSetsEveryKeyFromItsColumn) {
  UI_Language::SelectEnglish();
  for (const auto& t : kTexts) EXPECT_EQ(*t.field, t.english) << t.key;
  UI_Language::SelectChinese();
  for (const auto& t : kTexts) EXPECT_EQ(*t.field, t.chinese) << t.key;
}

TEST_F(UI_LanguageTest, OnlyOneSelectsEnglish) {
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {100, false}, {1, true}};
  for (const auto& [number, english] : cases) {
    SCOPED_TRACE(number);
    UI_Language::SelectLanguage(number);
    for (const auto& t : kTexts) EXPECT_EQ(*t.field, english ? t.english : t.chinese) << t.key;
  }
}

TEST_F(UI_LanguageTest, TextsKeepTheirExactSpacingAndPunctuation) {
  UI_Language::SelectEnglish();
  EXPECT_EQ(UI_Language::The_length_of_the_password_is_not_enough, "The length of the password  is not enough");
  EXPECT_EQ(UI_Language::NewPassword, UI_Language::Password);
  EXPECT_EQ(UI_Language::ClickDisconnect.back(), ':');
  UI_Language::SelectChinese();
  EXPECT_EQ(UI_Language::ClickDisconnect, "断开:");
  EXPECT_EQ(UI_Language::Choose_another_username, "用户名被占用，换一个用户名");
}

// A fresh process is the only place the values before any selection can be seen.
TEST(UI_LanguageStart, BeforeAnySelectionChineseWithShortTimeAndSport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool same = true;
        for (const auto& t : kTexts) {
          const std::string key = t.key;
          const std::string want = key == "Time" ? "时间" : key == "Sport" ? "运动" : t.chinese;
          same = same && *t.field == want;
        }
        UI_Language::SelectLanguage(0);
        same = same && UI_Language::Time == "运动时间" && UI_Language::Sport == "运动量";
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
