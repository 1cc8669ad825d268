-- POSTs one exercise record per request, each with its own clientId (as the app's outbox does).
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
local userid = os.getenv("BX_USERID")
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("tid", threads)
end

local counter = 0
function request()
  counter = counter + 1
  local body = string.format(
    '{"_id":"","userid":"%s","sportType":"Stepper","gameType":"PlaneWar","gameData":%d,' ..
    '"sportData":%d,"sportTime":60,"createTime":0,"clientId":"bench-%s-%d"}',
    userid, counter % 500, counter % 90, tostring(tid), counter)
  return wrk.format(nil, nil, nil, body)
end
