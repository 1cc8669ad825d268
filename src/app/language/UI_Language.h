#pragma once
// The interface texts of the whole app, one static field per key, filled for Chinese or English. Screens copy
// what they need when they are created; a selection replaces every field at once and notifies nobody.
#include <string>

class UI_Language {
 public:
  // Until the first selection: the Chinese texts, except the shorter Time and Sport.
  inline static std::string UserName = "用户名";
  inline static std::string Password = "密码";
  inline static std::string ResetPassword = "重置密码";
  inline static std::string SignIn = "注册";
  inline static std::string SignOut = "注销";
  inline static std::string LogIn = "登入";
  inline static std::string InputUserName = "输入手机号";
  inline static std::string InputPassword = "输入密码";
  inline static std::string ClickToUpgrade = "点击升级APP";
  inline static std::string Email = "邮箱";
  inline static std::string InputEmail = "输入邮箱";
  inline static std::string GetVerificationCode = "获取验证码";
  inline static std::string VerificationCode = "验证码";
  inline static std::string InputVerificationCode = "输入验证码";
  inline static std::string NewPassword = "新密码";
  inline static std::string Exit = "退出";
  inline static std::string Achievements = "成就";
  inline static std::string ConnectBluetooth = "连接蓝牙";
  inline static std::string CalibrateDevice = "校准设备";
  inline static std::string ClickConnect = "点击连接设备";
  inline static std::string ClickDisconnect = "断开:";
  inline static std::string Scan = "扫描";
  inline static std::string Continue = "继续游戏";
  inline static std::string ExitGame = "退出游戏";
  inline static std::string MovementNumber = "运动次数";
  inline static std::string MovementTime = "运动时间";
  inline static std::string GameAchievements = "游戏成就";
  inline static std::string TotalMovementNumber = "总运动次数";
  inline static std::string TotalMovementTime = "总运动时间";
  inline static std::string TotalGameAchievements = "总游戏成就";
  inline static std::string Calibrate_device_by_stepping_left_and_right = "左右踩校准设备";
  inline static std::string The_length_of_the_username_is_not_enough = "用户名长度不够";
  inline static std::string The_length_of_the_password_is_not_enough = "密码长度不够";
  inline static std::string The_network_request_fails = "网络请求失败";
  inline static std::string The_username_or_password_is_incorrect = "用户名或密码错误";
  inline static std::string Login_successful = "登入成功";
  inline static std::string Sign_in_successful = "注册成功";
  inline static std::string Sign_out_successful = "注销成功";
  inline static std::string Choose_another_username = "用户名被占用，换一个用户名";
  inline static std::string email_name_is_incorrect = "邮箱名错误";
  inline static std::string user_name_does_not_exist = "用户不存在";
  inline static std::string Failed_to_send_the_verification_code = "验证码发送失败";
  inline static std::string verification_code_is_sent_successfully = "验证码发送成功";
  inline static std::string Verification_code_error = "验证码错误";
  inline static std::string Password_reset_succeeded = "密码重置成功";
  inline static std::string Time = "时间";
  inline static std::string Sport = "运动";
  inline static std::string Score = "成绩";
  inline static std::string week = "周";
  inline static std::string month = "月";
  inline static std::string year = "年";
  inline static std::string Yes = "确认";
  inline static std::string No = "取消";
  inline static std::string SignOutMsg = "注销后将用户数据将全部删除，是否确认注销账号?";
  // Our own key: shown when the backend refuses an account call as one guess too many.
  inline static std::string Too_many_attempts_try_again_later = "尝试次数过多，请稍后再试";

  // Texts of the shared game pieces beyond the table above (end-of-game panel, score bars, upload notices,
  // simulated-device start, calibration messages), switched with it.
  inline static std::string GameOver = "游戏结束";
  inline static std::string ThisGame = "本局";
  inline static std::string AllGames = "累计";
  inline static std::string PlayAgainHint = "踩动或握紧设备再来一局";
  inline static std::string Uploading = "正在上传…";
  inline static std::string UploadKeptForLater = "网络不可用：本次成绩已保存，将在下次上传时发送";
  inline static std::string UploadNotKept = "上传失败，且本次成绩无法保存到磁盘（磁盘已满或无写入权限）；应用运行期间会继续尝试";
  inline static std::string UploadRefused = "服务器拒绝了本次成绩；已另存，可在日志中找到文件";
  inline static std::string MovesBar = "运动";
  inline static std::string ScoreBar = "得分";
  inline static std::string EndButton = "结束";
  inline static std::string SimConnecting = "正在连接模拟设备…";
  inline static std::string SimNotConnected = "模拟设备未能连接";
  inline static std::string NoDeviceConnected = "未连接设备";
  inline static std::string CalibrationNoDevice = "未连接设备，校准未保存";
  inline static std::string CalibrationNeedsSteps = "请左右踩动后再保存，校准未保存";
  inline static std::string CalibrationNotStored = "校准未能保存";
  inline static std::string CalibrationStored = "校准已保存";
  inline static std::string CalibrationReset = "重新测量";
  inline static std::string CalibrationStore = "保存";

  // Video feed screens (grip keys): counter captions and the notice when no web view can be shown.
  inline static std::string VideoCount = "视频";
  inline static std::string LikeCount = "点赞";
  inline static std::string VideoMenu = "菜单";
  inline static std::string NoWebView = "无法显示网页";

  // 1 selects English; every other number selects Chinese.
  static void SelectLanguage(int language);
  static void SelectEnglish();
  static void SelectChinese();
};
