-- Brigade orders: one operation's output of a day and shift done by a brigade, whose money is split
-- among its members; each member's share is a shift entry of his own (accounts_dep.smena), listed here
-- beside the inputs it was computed from. Also the workers' grade rate the split may weigh by.
-- Applies to a database made from schema.sql or to an enterprise database with the program's tables,
-- after month_close.sql (closed months, history) and roles.sql (the group roles); running it again
-- changes nothing.

SET client_min_messages = warning;

-- The worker's hourly grade rate (тарифная ставка), rubles; empty when not set.
ALTER TABLE accounts_dep.person ADD COLUMN IF NOT EXISTS f_grade_rate numeric(12,2)
  CONSTRAINT person_grade_rate_check CHECK (f_grade_rate IS NULL OR f_grade_rate >= 0);

CREATE TABLE IF NOT EXISTS accounts_dep.brigade_order (
  id        serial        NOT NULL,
  data      date          NOT NULL,
  smena     smallint      NOT NULL CHECK (smena BETWEEN 1 AND 4),
  i_id      integer       NOT NULL,                 -- the product
  o_id      integer       NOT NULL,                 -- the operation
  color     integer       NOT NULL DEFAULT 0,
  kol_vo    numeric       NOT NULL CHECK (kol_vo >= 0),
  brak      integer       NOT NULL DEFAULT 0 CHECK (brak >= 0 AND brak <= kol_vo),
  cena      numeric(20,4) NOT NULL CHECK (cena >= 0),  -- the piece price with its factors, as an entry stores it
  amount    numeric(14,2) NOT NULL CHECK (amount >= 0), -- the brigade's money: good pieces × price, to kopecks
  method    smallint      NOT NULL CHECK (method BETWEEN 1 AND 3), -- 1 hours, 2 × grade rate, 3 × grade rate × КТУ
  brigadier integer       NOT NULL,
  vvod      timestamp     NOT NULL DEFAULT now(),
  CONSTRAINT brigade_order_pkey PRIMARY KEY (id)
);
CREATE INDEX IF NOT EXISTS brigade_order_data ON accounts_dep.brigade_order (data, smena);

-- One member: his inputs, his weight and share as computed at the save, and his entry.
CREATE TABLE IF NOT EXISTS accounts_dep.brigade_member (
  id         serial        NOT NULL,
  order_id   integer       NOT NULL REFERENCES accounts_dep.brigade_order (id) ON DELETE CASCADE,
  pos        integer       NOT NULL,                -- order in the brigade's list
  w_id       integer       NOT NULL,
  hours      integer       NOT NULL CHECK (hours BETWEEN 0 AND 24),
  grade_rate numeric(12,2),                         -- the rate the split used (empty: by hours)
  ktu        numeric(3,2)  NOT NULL DEFAULT 1 CHECK (ktu BETWEEN 0 AND 3),
  weight     numeric       NOT NULL CHECK (weight >= 0),
  share      numeric(14,2) NOT NULL CHECK (share >= 0),   -- the money of his entry
  remainder  numeric(14,2) NOT NULL DEFAULT 0,            -- the rounding remainder added to his share
  smena_id   integer       NOT NULL,                -- his entry (accounts_dep.smena.id)
  CONSTRAINT brigade_member_pkey PRIMARY KEY (id),
  CONSTRAINT brigade_member_worker UNIQUE (order_id, w_id),
  CONSTRAINT brigade_member_entry UNIQUE (smena_id)
);

-- A closed month refuses brigade orders dated in it, as it refuses their entries.
CREATE OR REPLACE FUNCTION accounts_dep.brigade_month_lock() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  months integer[] := '{}';
BEGIN
  IF NOT EXISTS (SELECT 1 FROM accounts_dep.month_lock) THEN
    RETURN NULL;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.data) * 100 + extract(month FROM r.data))::integer) FROM new_rows r);
  END IF;
  IF TG_OP <> 'INSERT' THEN
    months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.data) * 100 + extract(month FROM r.data))::integer) FROM old_rows r);
  END IF;
  IF months IS NOT NULL AND cardinality(months) > 0 THEN
    PERFORM accounts_dep.month_lock_refuse(months);
  END IF;
  RETURN NULL;
END $$;
REVOKE EXECUTE ON FUNCTION accounts_dep.brigade_month_lock() FROM PUBLIC;

DROP TRIGGER IF EXISTS month_lock_ins ON accounts_dep.brigade_order;
DROP TRIGGER IF EXISTS month_lock_upd ON accounts_dep.brigade_order;
DROP TRIGGER IF EXISTS month_lock_del ON accounts_dep.brigade_order;
CREATE TRIGGER month_lock_ins AFTER INSERT ON accounts_dep.brigade_order REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.brigade_month_lock();
CREATE TRIGGER month_lock_upd AFTER UPDATE ON accounts_dep.brigade_order REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.brigade_month_lock();
CREATE TRIGGER month_lock_del AFTER DELETE ON accounts_dep.brigade_order REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.brigade_month_lock();

-- The change history keeps both tables, each row under its worker.
DROP TRIGGER IF EXISTS change_log ON accounts_dep.brigade_order;
CREATE TRIGGER change_log AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.brigade_order
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.change_log_row('brigadier');
DROP TRIGGER IF EXISTS change_log ON accounts_dep.brigade_member;
CREATE TRIGGER change_log AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.brigade_member
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.change_log_row('w_id');

-- Rights as for the entries: everybody reads; foremen add (they change and delete no entry);
-- administrators add, change and delete. Given when the group roles exist (roles.sql).
DO $$
DECLARE
  g text;
BEGIN
  FOREACH g IN ARRAY ARRAY['tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse'] LOOP
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
      EXECUTE format('GRANT SELECT ON accounts_dep.brigade_order, accounts_dep.brigade_member TO %I', g);
    END IF;
  END LOOP;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tabel_foremen') THEN
    GRANT INSERT ON accounts_dep.brigade_order, accounts_dep.brigade_member TO tabel_foremen;
    GRANT USAGE ON SEQUENCE accounts_dep.brigade_order_id_seq, accounts_dep.brigade_member_id_seq TO tabel_foremen;
  END IF;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tabel_administrators') THEN
    GRANT INSERT, UPDATE, DELETE ON accounts_dep.brigade_order, accounts_dep.brigade_member TO tabel_administrators;
    GRANT USAGE ON SEQUENCE accounts_dep.brigade_order_id_seq, accounts_dep.brigade_member_id_seq TO tabel_administrators;
  END IF;
END $$;
