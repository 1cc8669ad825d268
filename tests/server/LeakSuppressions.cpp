// libpqxx 6.4 loses a libpq result when a query fails on a session the server has ended; only
// the database-outage test reaches that path. Our own allocations stay fully checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx-6.4.so\n"; }
