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
  // 注册 means registering a new account; the caption for entering an existing account is LogIn.
  inline static std::string SignIn = "注册";
  // 注销 means closing the account for good, as SignOutMsg spells out, not merely leaving a session.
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
  // Ends in a colon, so a further text is expected after it; DeviceData and SettingsNotSaved are
  // built the same way. A reworded text should keep that ending.
  inline static std::string ClickDisconnect = "断开:";
  inline static std::string Scan = "扫描";
  inline static std::string Continue = "继续游戏";
  inline static std::string ExitGame = "退出游戏";
  inline static std::string MovementNumber = "运动次数";
  inline static std::string MovementTime = "运动时间";
  inline static std::string GameAchievements = "游戏成就";
  // 总 marks this caption and the next two as sums; MovementNumber, MovementTime and
  // GameAchievements are the same captions without it.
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
  // 确认 and 取消 mean confirm and cancel rather than a literal yes and no, so they fit a question
  // such as SignOutMsg, where confirming deletes the user's data.
  inline static std::string Yes = "确认";
  inline static std::string No = "取消";
  inline static std::string SignOutMsg = "注销后将用户数据将全部删除，是否确认注销账号?";
  // Our own key: shown when the backend refuses an account call as one guess too many.
  inline static std::string Too_many_attempts_try_again_later = "尝试次数过多，请稍后再试";

  // Records panel: captions, period names, state messages.
  inline static std::string RecordsTitle = "运动记录";
  inline static std::string RecordsTotal = "合计";
  inline static std::string RecordsMeanPerDay = "平均（每个运动日）";
  inline static std::string RecordsMeanPerMonth = "平均（每个运动月）";
  inline static std::string RecordsPrevious = "上一段";
  inline static std::string RecordsNext = "下一段";
  inline static std::string RecordsLoading = "正在加载…";
  inline static std::string RecordsNoData = "这段时间没有运动记录";
  inline static std::string RecordsNotLoggedIn = "请先登入，才能查看运动记录";
  inline static std::string RecordsConnectDevice = "请先连接设备：记录按设备类型查看";
  inline static std::string RecordsBadReply = "服务器的回复无法读取，显示的仍是之前的数据";
  inline static std::string RecordsKeptPrevious = "显示的仍是之前的数据";
  inline static std::string RecordsDevice = "设备：";
  inline static std::string RecordsLastDevice = "（上次连接）";
  inline static std::string RecordsMinutes = "分钟";
  inline static std::string RecordsHours = "小时";
  inline static std::string RecordsWeekdays = "一,二,三,四,五,六,日";
  inline static std::string RecordsMonths = "1月,2月,3月,4月,5月,6月,7月,8月,9月,10月,11月,12月";
  inline static std::string RecordsModeStepper = "踏步机";
  inline static std::string RecordsModeHandGrip = "握力器";
  inline static std::string RecordsModeRun = "跑步";
  inline static std::string RecordsModeRide = "骑行";
  inline static std::string RecordsModeJump = "跳绳";
  inline static std::string RecordsDateFormat = "%M%D日";
  inline static std::string RecordsMonthFormat = "%Y年%M";
  inline static std::string RecordsYearFormat = "%Y年";
  inline static std::string RecordsServerFailed = "服务器未能查询记录";
  inline static std::string RecordsCut = "记录太多，只显示了最近的部分，合计不完整";

  // Texts of the shared game pieces beyond the table above (end-of-game panel, score bars, upload notices,
  // simulated-device start, calibration messages), switched with it.
  inline static std::string GameOver = "游戏结束";
  inline static std::string ThisGame = "本局";
  inline static std::string AllGames = "累计";
  inline static std::string PlayAgainHint = "踩动或握紧设备再来一局";
  inline static std::string Uploading = "正在上传…";
  inline static std::string UploadSent = "成绩已上传";
  inline static std::string UploadSentElsewhere = "本次成绩已由应用的另一个窗口上传";
  inline static std::string UploadKeptForLater = "网络不可用：本次成绩已保存，将在下次上传时发送";
  inline static std::string UploadNotAccepted = "服务器未接受本次成绩：成绩已保存，稍后会再次发送";
  inline static std::string UploadWrongAddress = "服务器未接受本次成绩，服务器地址可能有误：成绩已保存，稍后会再次发送";
  inline static std::string SendSetAside = "发送另存的成绩";
  inline static std::string SetAsideMoved = "另存的成绩已放回待发送：";
  inline static std::string SetAsideNone = "没有另存的成绩";
  // Here the result lives in memory alone: attempts go on while the app runs, and closing it loses
  // the result.
  inline static std::string UploadNotKept = "上传失败，且本次成绩无法保存到磁盘（磁盘已满或无写入权限）；应用运行期间会继续尝试";
  // A refusal differs from a missing network: the text announces no further attempt, only a file
  // set aside that the log names.
  inline static std::string UploadRefused = "服务器拒绝了本次成绩；已另存，可在日志中找到文件";
  inline static std::string MovesBar = "运动";
  inline static std::string ScoreBar = "得分";
  inline static std::string EndButton = "结束";
  inline static std::string SimConnecting = "正在连接模拟设备…";
  inline static std::string SimNotConnected = "模拟设备未能连接";
  inline static std::string NoDeviceConnected = "未连接设备";
  // This text and the next give the cause and also say that nothing was saved;
  // CalibrationNotStored reports a failed save without a cause.
  inline static std::string CalibrationNoDevice = "未连接设备，校准未保存";
  inline static std::string CalibrationNeedsSteps = "请左右踩动后再保存，校准未保存";
  inline static std::string CalibrationNotStored = "校准未能保存";
  inline static std::string CalibrationStored = "校准已保存";
  // Means measuring again, not going back to factory values; the caption for defaults is
  // CadenceParamReset.
  inline static std::string CalibrationReset = "重新测量";
  inline static std::string CalibrationStore = "保存";

  // Video feed screens (grip keys): counter captions and the notice when no web view can be shown.
  inline static std::string VideoCount = "视频";
  inline static std::string LikeCount = "点赞";
  inline static std::string VideoMenu = "菜单";
  inline static std::string NoWebView = "无法显示网页";
  // Cadence sports (run and ride screens, parameter panel, stored-score panel, cadence menu).
  inline static std::string CadenceRunTitle = "跑步";
  inline static std::string CadenceRideTitle = "骑行";
  inline static std::string CadenceSteps = "步数";
  inline static std::string CadenceRevolutions = "圈数";
  inline static std::string CadenceTime = "时间";
  inline static std::string CadenceDistance = "距离 (公里)";
  inline static std::string CadenceParams = "参数";
  inline static std::string CadenceParamTitle = "设备参数";
  inline static std::string CadenceTurnSensitivity = "灵敏度";
  inline static std::string CadenceRunSpeed = "跑速";
  inline static std::string CadenceFastSpeed = "快速";
  inline static std::string CadenceParamSet = "写入";
  inline static std::string CadenceParamReset = "默认值";
  inline static std::string CadenceParamClose = "关闭";
  inline static std::string CadenceParamReading = "正在读取设备参数…";
  inline static std::string CadenceParamRead = "已读取设备参数";
  inline static std::string CadenceParamWritten = "参数已写入设备";
  inline static std::string CadenceParamDefaults = "已填入默认值，点击写入后生效";
  inline static std::string CadenceParamRange = "请输入 0 到 255 之间的整数";
  inline static std::string CadenceRunSport = "跑跳运动";
  inline static std::string CadenceRideSport = "骑行运动";
  inline static std::string CadenceStoredScore = "设备中保存的成绩";
  inline static std::string CadenceCount = "次数";
  inline static std::string CadenceSave = "保存";
  inline static std::string CadenceDiscard = "放弃";
  inline static std::string CadenceMenuTitle = "踏频设备";
  inline static std::string CadenceScoreKept = "设备中的成绩尚未读取，已保留在设备中";
  // Standard fitness sensors (heart-rate straps and the like) on the cadence screens.
  inline static std::string SensorHeartRate = "心率";
  // Account, start-up and settings screens.
  inline static std::string Password_not_remembered = "密码未记住：系统密钥环（Secret Service）不可用，下次需重新输入";
  inline static std::string EmailOptional = "邮箱(可选)";
  inline static std::string Get_a_new_code = "用户名或邮箱与获取验证码时不同，请重新获取验证码";
  inline static std::string AgreementTitle = "用户协议与隐私政策";
  inline static std::string AgreementIntro = "使用本应用前，请阅读并同意《用户协议》和《隐私政策》。";
  inline static std::string UserAgreement = "用户协议";
  inline static std::string PrivacyPolicy = "隐私政策";
  inline static std::string Agree = "同意";
  inline static std::string Disagree = "不同意";
  inline static std::string Close = "关闭";
  inline static std::string UserAgreementText = "本应用把训练设备的运动数据变成游戏。你的运动次数、运动时间和游戏成绩会上传到你的账户，用于显示记录。请勿把账户借给他人使用。我们可能更新本协议，更新后继续使用即表示同意。";
  inline static std::string PrivacyText = "我们只保存：用户名、可选的邮箱（仅用于发送重置验证码）、每局的运动数据。密码在服务器上以不可逆的方式保存，在本机保存在系统密钥环中。注销账户会删除账户。";
  inline static std::string CheckingForUpdate = "正在检查更新…";
  inline static std::string UpdateLater = "稍后";
  inline static std::string UpdateOpening = "正在打开下载地址…";
  inline static std::string UpdateOpened = "已在浏览器中打开下载地址";
  inline static std::string UpdateOpenFailed = "无法打开下载地址，请手动复制上面的地址：";
  inline static std::string SettingsTitle = "设置";
  inline static std::string Language = "语言";
  inline static std::string DeviceSetting = "设备";
  inline static std::string DeviceSim = "模拟设备";
  inline static std::string DeviceBluez = "蓝牙设备";
  inline static std::string SimPattern = "模拟方式";
  inline static std::string PatternFixed = "固定节奏";
  inline static std::string PatternPerson = "像真人";
  inline static std::string PatternPlayer = "看屏幕玩";
  inline static std::string ConnectTimedOut = "设备连接超时（未完成服务发现），已断开；请重新连接";
  inline static std::string BackendAddress = "服务器地址";
  inline static std::string Sound = "声音";
  inline static std::string SoundOn = "开";
  inline static std::string Save = "保存";
  inline static std::string Back = "返回";
  inline static std::string SettingsSaved = "设置已保存";
  inline static std::string RestartNeeded = "设备、模拟方式和声音在重启应用后生效";
  inline static std::string SettingsNotSaved = "设置未能保存：";
  inline static std::string AddressRefused = "地址被拒绝：只允许 https 或本机（127.0.0.1、localhost）地址";
  // Device menus and Bluetooth pages: menu titles, game names, notices and the scan list.
  inline static std::string MenuHandGrip = "握力器";
  inline static std::string MenuStepper = "踏步机";
  inline static std::string MenuCadence = "跑步与骑行";
  inline static std::string MenuJumpJump = "跳跃设备";
  inline static std::string MenuNone = "未知设备";
  inline static std::string MenuNoneHint = "请先连接蓝牙设备，菜单会按设备类型打开";
  inline static std::string MenuJumpJumpHint = "该设备暂无游戏";
  inline static std::string MenuSportSlect = "选择运动";
  inline static std::string MenuSettings = "设置";
  inline static std::string GamePlaneWar = "飞机大战";
  inline static std::string GameFlappyBird = "飞翔小鸟";
  inline static std::string GameGripJump = "握力跳跃";
  inline static std::string GameDropStar = "星星掉落";
  inline static std::string GameBrickBall = "打砖块";
  inline static std::string GameJumpBall = "跳跳球";
  inline static std::string GameMathc3 = "消消乐";
  inline static std::string GameDouYin = "抖音";
  inline static std::string GameTikTok = "TikTok";
  inline static std::string GameRun = "跑步";
  inline static std::string GameRider = "骑行";
  inline static std::string GameJump = "跳跃";
  inline static std::string LockNotice = "该游戏暂未开放";
  inline static std::string LockedTag = "（暂未开放）";
  inline static std::string DevicePrompt = "请先连接设备再开始游戏";
  inline static std::string BluetoothTitle = "蓝牙设备";
  inline static std::string ScanTitle = "选择设备";
  inline static std::string ScanHint = "正在扫描…点击设备进行连接";
  inline static std::string DeviceData = "设备数据:";
  // Why Bluetooth did not start, with what to do, in the scan list.
  inline static std::string BleNoBus = "蓝牙不可用：无法连接系统总线（D-Bus）。请确认 dbus 服务正在运行，或在设置中选择模拟设备";
  inline static std::string BleNoDaemon = "蓝牙服务未运行：请执行 systemctl start bluetooth，然后点击扫描";
  inline static std::string BlePermission = "没有使用蓝牙的权限：请让管理员允许本用户访问 org.bluez（见 README）";
  inline static std::string BleNoAdapter = "未找到蓝牙适配器：请插入或启用蓝牙适配器，然后点击扫描";
  inline static std::string BleAdapterOff = "蓝牙已关闭：请在系统设置中打开蓝牙，然后点击扫描";
  inline static std::string BleOther = "蓝牙未能启动：";

  // 1 selects English; every other number selects Chinese.
  static void SelectLanguage(int language);
  // A new key needs its text in both selections. One left out here would keep its Chinese text
  // among English ones.
  static void SelectEnglish();
  // Differs from the start-up texts in Time and Sport, so choosing Chinese can still change a
  // screen that was Chinese already.
  static void SelectChinese();
};
