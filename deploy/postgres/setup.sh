#!/usr/bin/env bash
# Sets up PostgreSQL for brevantix-cloud: an owner role that holds the schema (it runs
# `brevantix-cloud migrate`), one login role per instance that may only read and write rows, the
# database, and a check that the cluster has data checksums on.
#
#   sudo -u postgres deploy/postgres/setup.sh                       # roles and database
#   sudo deploy/postgres/setup.sh --create-cluster 15 brevantix     # first a new cluster with checksums
#
# Settings (environment): BX_DB (brevantix), BX_OWNER (brevantix_owner), BX_INSTANCE_USERS
# ("brevantix_a brevantix_b"), and the usual PGHOST, PGPORT, PGUSER for the superuser connection.
# Passwords are not set here: give each role one with \password in psql, and the instances theirs
# in ~/.pgpass (or use peer authentication on a Unix socket).
set -euo pipefail
db=${BX_DB:-brevantix}
owner=${BX_OWNER:-brevantix_owner}
users=${BX_INSTANCE_USERS:-brevantix_a brevantix_b}

if [[ "${1:-}" == "--create-cluster" ]]; then
  version=${2:?the PostgreSQL major version, e.g. 15}
  name=${3:-brevantix}
  # Checksums find pages damaged on disk before a backup copies them; they can only be chosen
  # when the cluster is made (or later with pg_checksums on a stopped cluster).
  pg_createcluster --start "$version" "$name" -- --data-checksums --encoding=UTF8 --locale=C.UTF-8
  echo "cluster $version/$name created with data checksums; run this script again as postgres (PGPORT of the new cluster)"
  exit 0
fi

psql() { command psql -X -v ON_ERROR_STOP=1 -q "$@"; }

if [[ "$(psql -d postgres -Atc 'SHOW data_checksums')" != "on" ]]; then
  echo "setup: this cluster has data checksums off. Make a new one with '$0 --create-cluster VERSION NAME'," >&2
  echo "       or stop it and run pg_checksums --enable -D DATADIR (see the README's operations section)." >&2
  exit 1
fi

psql -d postgres <<SQL
SELECT format('CREATE ROLE %I LOGIN', '$owner') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$owner')
\gexec
SELECT format('CREATE DATABASE %I OWNER %I ENCODING ''UTF8'' TEMPLATE template0', '$db', '$owner')
WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = '$db')
\gexec
REVOKE ALL ON DATABASE "$db" FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE "$db" TO "$owner";
SQL

for user in $users; do
  psql -d postgres <<SQL
SELECT format('CREATE ROLE %I LOGIN', '$user') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$user')
\gexec
GRANT CONNECT ON DATABASE "$db" TO "$user";
SQL
  # Rows only, on the tables there are and on those later migrations make.
  psql -d "$db" <<SQL
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO "$user";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO "$user";
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO "$user";
ALTER DEFAULT PRIVILEGES FOR ROLE "$owner" IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO "$user";
ALTER DEFAULT PRIVILEGES FOR ROLE "$owner" IN SCHEMA public GRANT USAGE, SELECT ON SEQUENCES TO "$user";
SQL
done
psql -d "$db" -c "GRANT CREATE, USAGE ON SCHEMA public TO \"$owner\""
echo "database $db: owner $owner, instance users: $users; data checksums on"
echo "next: brevantix-cloud migrate --db 'postgresql://$owner@HOST/$db'"
