-- A brevantix-cloud SQLite database at the first schema version, as released, with a few rows.
-- Frozen: the migration test upgrades it through every step; never regenerate it.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE schema_migrations (  version INTEGER PRIMARY KEY, applied_ms INTEGER NOT NULL);
INSERT INTO schema_migrations VALUES(1,1700000000000);
CREATE TABLE accounts (  id TEXT PRIMARY KEY,  user_name TEXT NOT NULL UNIQUE,  password_hash TEXT NOT NULL,  email TEXT NOT NULL DEFAULT '',  created_ms INTEGER NOT NULL);
INSERT INTO accounts VALUES('a1b2c3d4e5f60718293a4b5c6d7e8f90','first-user','$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0$3p2Yk1ZdG9sLzQ1T2VqY3RmRmV1N0E','first@example.com',1700000000000);
CREATE TABLE sport_records (  seq INTEGER PRIMARY KEY,  id TEXT NOT NULL,  user_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,  sport_type TEXT NOT NULL,  game_type TEXT NOT NULL,  game_data INTEGER NOT NULL,  sport_data INTEGER NOT NULL,  sport_time INTEGER NOT NULL,  create_time INTEGER NOT NULL,  client_id TEXT,  UNIQUE (user_id, client_id));
INSERT INTO sport_records VALUES(1,'r1','a1b2c3d4e5f60718293a4b5c6d7e8f90','Stepper','PlaneWar',10,20,30,1700000001000,'play-1');
INSERT INTO sport_records VALUES(2,'r2','a1b2c3d4e5f60718293a4b5c6d7e8f90','Stepper','FlappyBird',11,21,31,1700000002000,NULL);
INSERT INTO sport_records VALUES(3,'r3','a1b2c3d4e5f60718293a4b5c6d7e8f90','Bike','BrickBall',12,22,32,1700000003000,'play-3');
CREATE TABLE reset_codes (  id INTEGER PRIMARY KEY AUTOINCREMENT,  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,  code_hash TEXT NOT NULL,  salt TEXT NOT NULL,  created_ms INTEGER NOT NULL,  expires_ms INTEGER NOT NULL,  tries INTEGER NOT NULL DEFAULT 0);
INSERT INTO reset_codes VALUES(1,'a1b2c3d4e5f60718293a4b5c6d7e8f90','00','00',1700000000000,1700000600000,1);
CREATE TABLE attempts (  key TEXT NOT NULL,  at_ms INTEGER NOT NULL);
INSERT INTO attempts VALUES('password:first-user',1700000000000);
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('reset_codes',1);
CREATE INDEX sport_records_by_user ON sport_records(user_id, sport_type, create_time, seq);
CREATE INDEX reset_codes_by_account ON reset_codes(account_id);
CREATE INDEX attempts_by_key ON attempts(key, at_ms);
COMMIT;
