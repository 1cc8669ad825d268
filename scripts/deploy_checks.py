#!/usr/bin/env python3
"""End-to-end checks of the deployment that scripts/check-deploy starts: nginx in front of two
brevantix-cloud instances on one PostgreSQL database. Every check prints one line; the first that
fails stops the run with a non-zero exit."""
import concurrent.futures as futures
import http.client
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
import uuid

PROXY, A, B = os.environ["BX_PROXY"], os.environ["BX_A"], os.environ["BX_B"]
METRICS = {"a": os.environ["BX_METRICS_A"], "b": os.environ["BX_METRICS_B"]}
TMP = os.environ["BX_TMP"]
PSQL = os.environ["BX_PSQL"]
INSECURE = ssl.create_default_context()
INSECURE.check_hostname = False
INSECURE.verify_mode = ssl.CERT_NONE


class Client:
    """One kept-alive connection to an origin; reconnects after a closed one."""

    def __init__(self, origin):
        u = urllib.parse.urlsplit(origin)
        self.https, self.host, self.port = u.scheme == "https", u.hostname, u.port
        self.conn = None

    def request(self, method, path, body=None, headers=None):
        for attempt in range(2):
            if self.conn is None:
                self.conn = (http.client.HTTPSConnection(self.host, self.port, context=INSECURE, timeout=30)
                             if self.https else http.client.HTTPConnection(self.host, self.port, timeout=30))
            try:
                data = None if body is None else json.dumps(body).encode()
                self.conn.request(method, path, body=data, headers=headers or {})
                r = self.conn.getresponse()
                text = r.read()
                if r.getheader("Connection", "").lower() == "close":
                    self.conn.close()
                    self.conn = None
                return r.status, text, dict(r.getheaders())
            except (http.client.HTTPException, OSError):
                self.conn.close()
                self.conn = None
                if attempt == 1:
                    raise

    def post(self, path, body):
        status, text, _ = self.request("POST", path, body, {"Content-Type": "application/json"})
        try:
            return status, json.loads(text)
        except ValueError:
            return status, {}


def fail(msg):
    print("FAILED: " + msg, flush=True)
    sys.exit(1)


def check(ok, msg, detail=""):
    if not ok:
        fail(msg + (": " + str(detail) if detail else ""))
    print("ok   " + msg, flush=True)


def metric(instance, name, labels=""):
    """The value of one series on an instance's own metrics address (0 when it is not there)."""
    status, text, _ = Client(METRICS[instance]).request("GET", urllib.parse.urlsplit(METRICS[instance]).path)
    if status != 200:
        fail("metrics of %s answered %d" % (instance, status))
    pattern = re.escape(name) + (r"\{" + labels + r"\}" if labels else "") + r" ([0-9.e+-]+)"
    m = re.search("^" + pattern + "$", text.decode(), re.M)
    return float(m.group(1)) if m else 0.0


def psql(sql):
    subprocess.run([PSQL, "-X", "-q", "-d", "brevantix", "-v", "ON_ERROR_STOP=1", "-c", sql], check=True,
                   stdout=subprocess.DEVNULL)


def upload(client, user, client_id):
    return client.post("/gameAddSportData", {"userid": user, "sportType": "Stepper", "gameType": "PlaneWar",
                                             "gameData": 7, "sportData": 8, "sportTime": 9, "clientId": client_id})


def records(client, user):
    status, body = client.post("/gameGetSportData", {"userid": user, "sportType": "Stepper", "timeRange": "year",
                                                     "startTime": 0, "endTime": 2**62})
    if status != 200:
        fail("records query answered %d" % status)
    if body.get("truncated"):
        fail("records query cut its range (more records than one reply holds): the check cannot see them all")
    return body.get("data", [])


proxy = Client(PROXY)
name = "deploy" + uuid.uuid4().hex[:8]
status, body = proxy.post("/gameSignIn", {"userName": name, "password": "secret-1"})
check(body.get("state") == "signin_success", "an account is made through nginx", body)
user = body["_id"]

# Limits: --login-limit 20 per client address and minute, counted in the database by both instances.
before = {i: metric(i, "brevantix_cloud_http_requests_total", 'path="/gameLogIn",status="200"') for i in "ab"}
answers = [proxy.post("/gameLogIn", {"userName": name, "password": "secret-1"})[0] for _ in range(21)]
after = {i: metric(i, "brevantix_cloud_http_requests_total", 'path="/gameLogIn",status="200"') for i in "ab"}
check(answers[:20] == [200] * 20 and answers[20] == 429, "the 21st log-in of a minute is held back", answers)
check(all(after[i] > before[i] for i in "ab"), "both instances counted toward that one limit", (before, after))
check(metric("a", "brevantix_cloud_rate_limit_holds_total", 'kind="address:password"') +
      metric("b", "brevantix_cloud_rate_limit_holds_total", 'kind="address:password"') == 1,
      "the hold is counted once, on the instance that answered it")

# No stale reads: what one instance acknowledged, the other reads at once.
ca, cb = Client(A), Client(B)
stale = 0
for i in range(300):
    st, up = upload(ca if i % 2 == 0 else cb, user, "pair-%d" % i)
    if up.get("state") != "add_success":
        fail("upload %d answered %d %s" % (i, st, up))
    seen = {r["_id"] for r in records(cb if i % 2 == 0 else ca, user)}
    stale += up["_id"] not in seen
check(stale == 0, "300 upload-then-query pairs on opposite instances read no stale record", stale)

# One record per clientId, however many parallel retries go to whichever instance.
def retried(cid):
    return upload(Client(PROXY), user, cid)

ids = ["retry-%d" % i for i in range(100)]
with futures.ThreadPoolExecutor(16) as pool:
    replies = list(pool.map(retried, [cid for cid in ids for _ in range(4)]))
check(all(b.get("state") == "add_success" for _, b in replies), "400 parallel retries are all acknowledged")
by_id = {}
for (_, b), cid in zip(replies, [cid for cid in ids for _ in range(4)]):
    by_id.setdefault(cid, set()).add(b["_id"])
check(all(len(v) == 1 for v in by_id.values()), "each clientId's retries got the first upload's answer")
stored = [r for r in records(ca, user) if r["_id"] in {x for v in by_id.values() for x in v}]
check(len(stored) == 100, "100 client ids uploaded 4 times in parallel stored 100 records", len(stored))


# A rolling restart under load: SIGTERM drains an instance, nginx sends what it turns away to the other.
class Load:
    def __init__(self, workers=6):
        self.stop = threading.Event()
        self.ok, self.failed, self.lock = [], [], threading.Lock()
        self.threads = [threading.Thread(target=self.run, args=(w,)) for w in range(workers)]
        for t in self.threads:
            t.start()

    # Each worker uploads at most this many a second, so the records of the whole load fit in one records reply
    # (the backend cuts a reply at 20,000 rows) however fast the machine is.
    PER_WORKER_RATE = 100

    def run(self, w):
        c = Client(PROXY)
        n = 0
        next_at = time.monotonic()
        while not self.stop.is_set():
            next_at += 1.0 / self.PER_WORKER_RATE
            pause = next_at - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            cid = "load-%d-%d" % (w, n)
            n += 1
            try:
                st, b = upload(c, user, cid)
            except Exception as e:  # a transport error is a failed upload too
                st, b = 0, {"error": str(e)}
            with self.lock:
                (self.ok if b.get("state") == "add_success" else self.failed).append((cid, st, b))

    def finish(self):
        self.stop.set()
        for t in self.threads:
            t.join()


def alive(pid):
    """True while the process runs; one that exited but is not reaped yet counts as gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def restart(instance, origin):
    pid = int(open(os.path.join(TMP, instance + ".pid")).read())
    os.kill(pid, signal.SIGTERM)
    for _ in range(300):
        if not alive(pid):
            break
        time.sleep(0.05)
    else:
        fail("instance %s did not stop within 15 s of SIGTERM" % instance)
    subprocess.Popen(["bash", os.path.join(TMP, "start-%s.sh" % instance)])
    for _ in range(300):
        try:
            if Client(origin).request("GET", "/readyz")[0] == 200:
                return
        except OSError:
            pass
        time.sleep(0.05)
    fail("instance %s did not come back" % instance)


# nginx's fail_timeout: it tries a restarted instance again only after this.
HELD_OFF = 3.5
load = Load()
time.sleep(1)
restart("a", A)
time.sleep(HELD_OFF)
restart("b", B)
time.sleep(HELD_OFF)
load.finish()
check(not load.failed, "a rolling restart of both instances under load failed no upload (%d acknowledged)" % len(load.ok),
      load.failed[:3])
acked = {b["_id"] for _, _, b in load.ok}
check(acked <= {r["_id"] for r in records(ca, user)}, "every acknowledged upload is stored")
with open(os.path.join(TMP, "a.log")) as f:
    check('"msg":"stopped"' in f.read(), "the stopped instance drained and logged its stop")

# /readyz: an instance whose database user lost its write right turns traffic away.
psql("REVOKE INSERT ON sport_records FROM brevantix_b")
st_b, text_b, _ = Client(B).request("GET", "/readyz")
st_a, _, _ = Client(A).request("GET", "/readyz")
check(st_b == 503 and json.loads(text_b).get("cause") == "no_write_right" and st_a == 200,
      "/readyz of the instance without the write right says so; the other stays ready", (st_b, text_b, st_a))
answers = [upload(proxy, user, "revoked-%d" % i)[1].get("state") for i in range(40)]
check(answers == ["add_success"] * 40, "uploads through nginx all succeed meanwhile", answers)
check(metric("b", "brevantix_cloud_storage_errors_total", 'cause="no_write_right"') >= 1,
      "the instance counted the refused write (nginx retried it on the other)")
psql("GRANT INSERT ON sport_records TO brevantix_b")
check(Client(B).request("GET", "/readyz")[0] == 200, "it is ready again once the right is back, without a restart")

# What operators look at.
check(proxy.request("GET", "/metrics")[0] == 404 and proxy.request("GET", "/readyz")[0] == 404,
      "nginx serves neither /metrics nor /readyz to the world")
check(metric("a", "brevantix_cloud_records_stored_total") + metric("b", "brevantix_cloud_records_stored_total") > 0,
      "the records stored are counted")
query = {"userid": user, "sportType": "Stepper", "timeRange": "year", "startTime": 0, "endTime": 2**62}
st, packed, headers = proxy.request("POST", "/gameGetSportData", query,
                                    {"Content-Type": "application/json", "Accept-Encoding": "gzip"})
st2, plain, _ = proxy.request("POST", "/gameGetSportData", query, {"Content-Type": "application/json"})
check(headers.get("Content-Encoding") == "gzip" and len(packed) * 4 <= len(plain),
      "a big reply reaches the client gzipped through nginx (%d of %d bytes)" % (len(packed), len(plain)))
rids = re.findall(r"rid=([0-9a-f]+) upstream=127", open(os.path.join(TMP, "nginx", "access.log")).read())
logs = open(os.path.join(TMP, "a.log")).read() + open(os.path.join(TMP, "b.log")).read()
check(rids and all('"requestId":"%s"' % r in logs for r in rids[-20:]),
      "nginx's request ids are the instances' request ids")
for line in logs.splitlines():
    if "secret-1" in line or user in line:
        fail("a password or an account id reached an instance's log: " + line)
check(True, "no password or account id in the instances' logs")
