-- POSTs the same JSON body (from BX_BODY) on every request.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = os.getenv("BX_BODY")
