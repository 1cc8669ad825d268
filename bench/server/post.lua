-- POSTs the same JSON body (from BX_BODY) on every request.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = os.getenv("BX_BODY")
-- BX_GZIP=1: ask for a compressed reply, as the app's client does.
if os.getenv("BX_GZIP") == "1" then wrk.headers["Accept-Encoding"] = "gzip" end
