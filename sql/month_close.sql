-- Closed months and the change history. Applies to a database made from schema.sql, or to an
-- existing enterprise database with the program's tables; running it again changes nothing.

SET client_min_messages = warning;

-- A closed month: the year and month, when and by whom it was closed.
CREATE TABLE IF NOT EXISTS accounts_dep.month_lock (
  i_year    integer     NOT NULL,
  i_mnth    integer     NOT NULL CHECK (i_mnth BETWEEN 1 AND 12),
  closed_at timestamptz NOT NULL DEFAULT now(),
  closed_by text        NOT NULL DEFAULT (session_user || ' / ' || coalesce(current_setting('application_name', true), '')),
  CONSTRAINT month_lock_pkey PRIMARY KEY (i_year, i_mnth)
);

-- The program's role beside the session's login in the history and on a closed month: a person's group
-- role names it (a text the client sets cannot); the shared account keeps the application_name the
-- program sets after the login word. Direct memberships only: a superuser counts as a member of every
-- role, and a role's creator may hold it with the admin option.
CREATE OR REPLACE FUNCTION accounts_dep.session_app_role() RETURNS text
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(
    (SELECT 'tabel (' || substr(g.rolname, 7) || ')'
       FROM pg_auth_members m
       JOIN pg_roles g ON g.oid = m.roleid
       JOIN pg_roles u ON u.oid = m.member
      WHERE u.rolname = session_user AND NOT m.admin_option
        AND g.rolname IN ('tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse')
      ORDER BY g.rolname LIMIT 1),
    current_setting('application_name', true), '')
$$;

-- Month names for the refusal, in the nominative case.
CREATE OR REPLACE FUNCTION accounts_dep.month_lock_refuse(months integer[]) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  y integer;
  m integer;
BEGIN
  -- months holds year * 100 + month of every month a statement touched
  SELECT l.i_year, l.i_mnth INTO y, m
    FROM accounts_dep.month_lock l
   WHERE l.i_year * 100 + l.i_mnth = ANY (months)
   ORDER BY 1, 2 LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION USING ERRCODE = 'TB001',
      MESSAGE = format('Месяц закрыт: %s %s. Изменения за закрытый месяц не принимаются; откройте месяц, если нужно исправить.',
                       (ARRAY['январь','февраль','март','апрель','май','июнь','июль','август','сентябрь',
                              'октябрь','ноябрь','декабрь'])[m], y);
  END IF;
END $$;

-- Refuses a statement on entries, hour records or time-sheet rows that touches a closed month; for an
-- update both the old and the new rows count. Runs once per statement over the statement's rows (a
-- month rebuild writes thousands of time-sheet rows) and returns at once while no month is closed.
CREATE OR REPLACE FUNCTION accounts_dep.month_lock_check() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  months integer[] := '{}';
BEGIN
  IF NOT EXISTS (SELECT 1 FROM accounts_dep.month_lock) THEN
    RETURN NULL;
  END IF;
  IF TG_TABLE_NAME = 'smena' THEN
    IF TG_OP <> 'DELETE' THEN
      months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.data) * 100 + extract(month FROM r.data))::integer) FROM new_rows r);
    END IF;
    IF TG_OP <> 'INSERT' THEN
      months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.data) * 100 + extract(month FROM r.data))::integer) FROM old_rows r);
    END IF;
  ELSIF TG_TABLE_NAME = 'fatigue' THEN
    -- the record's day, and the month it is counted in where that is filled
    IF TG_OP <> 'DELETE' THEN
      months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.d_date) * 100 + extract(month FROM r.d_date))::integer) FROM new_rows r)
                       || (SELECT array_agg(DISTINCT r.i_year * 100 + r.i_mnth) FROM new_rows r WHERE r.i_year IS NOT NULL AND r.i_mnth IS NOT NULL);
    END IF;
    IF TG_OP <> 'INSERT' THEN
      months := months || (SELECT array_agg(DISTINCT (extract(year FROM r.d_date) * 100 + extract(month FROM r.d_date))::integer) FROM old_rows r)
                       || (SELECT array_agg(DISTINCT r.i_year * 100 + r.i_mnth) FROM old_rows r WHERE r.i_year IS NOT NULL AND r.i_mnth IS NOT NULL);
    END IF;
  ELSE  -- h_tabel
    IF TG_OP <> 'DELETE' THEN
      months := months || (SELECT array_agg(DISTINCT r.year * 100 + r.month) FROM new_rows r);
    END IF;
    IF TG_OP <> 'INSERT' THEN
      months := months || (SELECT array_agg(DISTINCT r.year * 100 + r.month) FROM old_rows r);
    END IF;
  END IF;
  IF months IS NOT NULL AND cardinality(months) > 0 THEN
    PERFORM accounts_dep.month_lock_refuse(months);
  END IF;
  RETURN NULL;
END $$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['smena', 'fatigue', 'h_tabel'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS month_lock_ins ON accounts_dep.%I', t);
    EXECUTE format('DROP TRIGGER IF EXISTS month_lock_upd ON accounts_dep.%I', t);
    EXECUTE format('DROP TRIGGER IF EXISTS month_lock_del ON accounts_dep.%I', t);
    EXECUTE format('CREATE TRIGGER month_lock_ins AFTER INSERT ON accounts_dep.%I REFERENCING NEW TABLE AS new_rows '
                   'FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_check()', t);
    EXECUTE format('CREATE TRIGGER month_lock_upd AFTER UPDATE ON accounts_dep.%I REFERENCING OLD TABLE AS old_rows '
                   'NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_check()', t);
    EXECUTE format('CREATE TRIGGER month_lock_del AFTER DELETE ON accounts_dep.%I REFERENCING OLD TABLE AS old_rows '
                   'FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_check()', t);
  END LOOP;
END $$;

-- Refuses emptying entries, hour records or time-sheet rows at once while a closed month has rows there.
CREATE OR REPLACE FUNCTION accounts_dep.month_lock_truncate() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  months integer[];
BEGIN
  IF TG_TABLE_NAME = 'smena' THEN
    SELECT array_agg(l.i_year * 100 + l.i_mnth) INTO months FROM accounts_dep.month_lock l
     WHERE EXISTS (SELECT 1 FROM accounts_dep.smena s WHERE s.data >= make_date(l.i_year, l.i_mnth, 1)
                      AND s.data < make_date(l.i_year, l.i_mnth, 1) + interval '1 month');
  ELSIF TG_TABLE_NAME = 'fatigue' THEN
    SELECT array_agg(l.i_year * 100 + l.i_mnth) INTO months FROM accounts_dep.month_lock l
     WHERE EXISTS (SELECT 1 FROM accounts_dep.fatigue f WHERE f.d_date >= make_date(l.i_year, l.i_mnth, 1)
                      AND f.d_date < make_date(l.i_year, l.i_mnth, 1) + interval '1 month')
        OR EXISTS (SELECT 1 FROM accounts_dep.fatigue f WHERE f.i_year = l.i_year AND f.i_mnth = l.i_mnth);
  ELSE
    SELECT array_agg(l.i_year * 100 + l.i_mnth) INTO months FROM accounts_dep.month_lock l
     WHERE EXISTS (SELECT 1 FROM accounts_dep.h_tabel h WHERE h.year = l.i_year AND h.month = l.i_mnth);
  END IF;
  IF months IS NOT NULL THEN
    PERFORM accounts_dep.month_lock_refuse(months);
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS month_lock_truncate ON accounts_dep.smena;
CREATE TRIGGER month_lock_truncate BEFORE TRUNCATE ON accounts_dep.smena
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_truncate();
DROP TRIGGER IF EXISTS month_lock_truncate ON accounts_dep.fatigue;
CREATE TRIGGER month_lock_truncate BEFORE TRUNCATE ON accounts_dep.fatigue
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_truncate();
DROP TRIGGER IF EXISTS month_lock_truncate ON accounts_dep.h_tabel;
CREATE TRIGGER month_lock_truncate BEFORE TRUNCATE ON accounts_dep.h_tabel
  FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.month_lock_truncate();

-- The change history of entries, hour records, norms, operations, products and workers: one row per
-- inserted, changed or deleted row, whoever wrote it. db_user is the session's login; app_role is the
-- program's role (session_app_role); for a change the old and new values hold only the changed columns.
-- Append-only: only these triggers write it (the program's groups may at most read it).
CREATE TABLE IF NOT EXISTS accounts_dep.change_log (
  id         bigserial   NOT NULL,
  changed_at timestamptz NOT NULL DEFAULT clock_timestamp(),
  db_user    text        NOT NULL DEFAULT session_user,
  app_role   text        NOT NULL DEFAULT '',
  table_name text        NOT NULL,
  op         char(1)     NOT NULL CHECK (op IN ('I', 'U', 'D', 'T')),
  row_id     bigint,
  worker_id  bigint,
  old_values jsonb,
  new_values jsonb,
  CONSTRAINT change_log_pkey PRIMARY KEY (id)
);
-- a row moved to another worker is found under both: the worker it had before the change
ALTER TABLE accounts_dep.change_log ADD COLUMN IF NOT EXISTS old_worker_id bigint;
-- T: a table emptied at once (TRUNCATE), which no row trigger sees; a history made before knew I, U, D only
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = 'accounts_dep.change_log'::regclass
                    AND conname = 'change_log_op_check' AND pg_get_constraintdef(oid) LIKE '%''T''%') THEN
    ALTER TABLE accounts_dep.change_log DROP CONSTRAINT IF EXISTS change_log_op_check;
    ALTER TABLE accounts_dep.change_log ADD CONSTRAINT change_log_op_check CHECK (op IN ('I', 'U', 'D', 'T'));
  END IF;
END $$;
-- the window's period, the period of one worker, the history of one row
CREATE INDEX IF NOT EXISTS change_log_changed_at ON accounts_dep.change_log (changed_at);
CREATE INDEX IF NOT EXISTS change_log_worker ON accounts_dep.change_log (worker_id, changed_at);
CREATE INDEX IF NOT EXISTS change_log_row ON accounts_dep.change_log (table_name, row_id, id);
CREATE INDEX IF NOT EXISTS change_log_old_worker ON accounts_dep.change_log (old_worker_id, changed_at)
  WHERE old_worker_id IS NOT NULL;

-- TG_ARGV[0]: the column that names the row's worker, if the table has one.
CREATE OR REPLACE FUNCTION accounts_dep.change_log_row() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  o jsonb;
  n jsonb;
  cur jsonb;
  worker bigint;
  old_worker bigint;
BEGIN
  -- the ERP's people that follow the workers' book through its trigger are told by the workers' rows
  IF TG_TABLE_SCHEMA = 'cmn_contractor' AND pg_trigger_depth() > 1 THEN
    RETURN NULL;
  END IF;
  IF TG_OP = 'INSERT' THEN
    n := to_jsonb(NEW);
    cur := n;
  ELSIF TG_OP = 'DELETE' THEN
    o := to_jsonb(OLD);
    cur := o;
  ELSE
    IF OLD IS NOT DISTINCT FROM NEW THEN
      RETURN NULL;
    END IF;
    cur := to_jsonb(NEW);
    SELECT jsonb_object_agg(a.key, a.value), jsonb_object_agg(a.key, cur -> a.key)
      INTO o, n
      FROM jsonb_each(to_jsonb(OLD)) a
     WHERE a.value IS DISTINCT FROM cur -> a.key;
    IF o IS NULL THEN
      RETURN NULL;
    END IF;
  END IF;
  IF TG_NARGS > 0 THEN
    worker := (cur ->> TG_ARGV[0])::numeric::bigint;
    IF TG_OP = 'UPDATE' THEN
      old_worker := (to_jsonb(OLD) ->> TG_ARGV[0])::numeric::bigint;
      IF old_worker IS NOT DISTINCT FROM worker THEN
        old_worker := NULL;
      END IF;
    END IF;
  END IF;
  INSERT INTO accounts_dep.change_log (app_role, table_name, op, row_id, worker_id, old_worker_id, old_values, new_values)
  VALUES (accounts_dep.session_app_role(), TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME,
          left(TG_OP, 1), (cur ->> 'id')::numeric::bigint, worker, old_worker, o, n);
  RETURN NULL;
END $$;

-- A table emptied at once: one row for the statement, without values.
CREATE OR REPLACE FUNCTION accounts_dep.change_log_truncate() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  INSERT INTO accounts_dep.change_log (app_role, table_name, op)
  VALUES (accounts_dep.session_app_role(), TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME, 'T');
  RETURN NULL;
END $$;

-- The tables whose rows the history keeps, each with the column that names the row's worker (empty:
-- none): a trigger per row, and one per statement that empties the table at once. Products are written
-- in cmn_gds_and_srv.gds_and_srv (accounts_dep.izdel is a view over it); the workers' book writes
-- accounts_dep.person, which cmn_contractor.person follows by trigger; the ERP's people are the workers
-- known by their code; a month closed is a row added to month_lock, a month opened one deleted.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('accounts_dep.smena', 'w_id'), ('accounts_dep.fatigue', 'id_p'),
                                 ('accounts_dep.norm', ''), ('accounts_dep.oper', ''),
                                 ('cmn_gds_and_srv.gds_and_srv', ''), ('accounts_dep.person', 'id'),
                                 ('accounts_dep.vid_oper', ''), ('cmn_classifier.item', ''),
                                 ('cmn_contractor.person', 'id'), ('accounts_dep.month_lock', '')) v(tbl, worker) LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS change_log ON %s', t.tbl);
    EXECUTE format('CREATE TRIGGER change_log AFTER INSERT OR UPDATE OR DELETE ON %s '
                   'FOR EACH ROW EXECUTE FUNCTION accounts_dep.change_log_row(%s)', t.tbl,
                   CASE WHEN t.worker = '' THEN '' ELSE quote_literal(t.worker) END);
    EXECUTE format('DROP TRIGGER IF EXISTS change_log_truncate ON %s', t.tbl);
    EXECUTE format('CREATE TRIGGER change_log_truncate AFTER TRUNCATE ON %s '
                   'FOR EACH STATEMENT EXECUTE FUNCTION accounts_dep.change_log_truncate()', t.tbl);
  END LOOP;
END $$;

-- Closing and reopening a month: the only way the program's users write the month lock. Allowed to the
-- database owner and to members of tabel_administrators (the session's login decides, not a role set
-- later in the session); the caller holds the month's advisory lock when the program calls them.
CREATE OR REPLACE FUNCTION accounts_dep.month_close_allowed() RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM pg_database d WHERE d.datname = current_database() AND d.datdba = u.oid)
      OR u.rolsuper
      OR EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = 'tabel_administrators' AND pg_has_role(u.oid, g.oid, 'MEMBER'))
    FROM pg_roles u WHERE u.rolname = session_user
$$;

CREATE OR REPLACE FUNCTION accounts_dep.month_close(y integer, m integer) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT coalesce(accounts_dep.month_close_allowed(), false) THEN
    RAISE EXCEPTION USING ERRCODE = '42501',
      MESSAGE = 'Закрывать месяц может только администратор.';
  END IF;
  -- every transaction that has written entries, hour records or time-sheet rows ends before the month
  -- closes, and none writes them until the close's transaction ends: nothing begun before the close
  -- lands after it, and what comes later meets the lock row in the triggers
  LOCK TABLE accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel IN SHARE MODE;
  INSERT INTO accounts_dep.month_lock (i_year, i_mnth, closed_by)
  VALUES (y, m, session_user || ' / ' || accounts_dep.session_app_role())
  ON CONFLICT DO NOTHING;
  -- what the month's outputs read of the reference books, as it is now (month_freeze below)
  PERFORM accounts_dep.month_freeze(y, m);
END $$;

CREATE OR REPLACE FUNCTION accounts_dep.month_open(y integer, m integer) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT coalesce(accounts_dep.month_close_allowed(), false) THEN
    RAISE EXCEPTION USING ERRCODE = '42501',
      MESSAGE = 'Открывать закрытый месяц может только администратор.';
  END IF;
  DELETE FROM accounts_dep.month_lock WHERE i_year = y AND i_mnth = m;
  PERFORM accounts_dep.month_thaw(y, m);
END $$;

-- ---------------------------------------------------------------------------------------------------
-- What a closed month shows does not move: closing a month keeps a copy of the reference rows its
-- sheets, exports, printed sheet, reports, check and drill-down read (workers, groups, products,
-- operations, kinds, norms), whole tables, written in the transaction that closes it; opening the month
-- drops the copy. The program reads a closed month through the frozen_* functions below in place of the
-- live tables, so that a later rename, a product moved to another group, a changed "Коробки", kind or
-- norm changes open months only.

-- A month with its copy (ym = year * 100 + month).
CREATE TABLE IF NOT EXISTS accounts_dep.frozen_month (
  ym        integer     NOT NULL,
  frozen_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT frozen_month_pkey PRIMARY KEY (ym)
);

-- The copied rows: tbl is the relation they were read from, row the row as jsonb.
CREATE TABLE IF NOT EXISTS accounts_dep.frozen_row (
  ym  integer NOT NULL,
  tbl text    NOT NULL,
  row jsonb   NOT NULL,
  CONSTRAINT frozen_row_month_fk FOREIGN KEY (ym) REFERENCES accounts_dep.frozen_month (ym) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS frozen_row_ym_tbl ON accounts_dep.frozen_row (ym, tbl);

-- The relations copied, each with the function that reads its copy; izdel is copied as the view shows it,
-- so that its frozen rows need no join.
CREATE OR REPLACE FUNCTION accounts_dep.frozen_relations() RETURNS TABLE (rel text, fn text)
  LANGUAGE sql IMMUTABLE AS $$
  VALUES ('accounts_dep.person', 'frozen_person'), ('cmn_contractor.person', 'frozen_erp_person'),
         ('cmn_classifier.item', 'frozen_item'), ('cmn_gds_and_srv.gds_and_srv', 'frozen_gds_and_srv'),
         ('accounts_dep.izdel', 'frozen_izdel'), ('accounts_dep.oper', 'frozen_oper'),
         ('accounts_dep.vid_oper', 'frozen_vid_oper'), ('accounts_dep.norm', 'frozen_norm')
$$;

-- Writes the month's copy; a month that has one keeps it (closing a closed month changes nothing). Run
-- by the close in its transaction.
CREATE OR REPLACE FUNCTION accounts_dep.month_freeze(y integer, m integer) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  k integer := y * 100 + m;
  t text;
BEGIN
  IF m NOT BETWEEN 1 AND 12 THEN
    RAISE EXCEPTION 'month_freeze: no month %', m;
  END IF;
  INSERT INTO accounts_dep.frozen_month (ym) VALUES (k) ON CONFLICT DO NOTHING;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  FOR t IN SELECT r.rel FROM accounts_dep.frozen_relations() r LOOP
    EXECUTE format('INSERT INTO accounts_dep.frozen_row (ym, tbl, row) SELECT $1, $2, to_jsonb(r) FROM %s r', t)
      USING k, t;
  END LOOP;
  -- the month's statements join the copy with the month's entries: without statistics that know its
  -- rows the planner takes them for one row per relation and picks plans that run for minutes
  ANALYZE accounts_dep.frozen_row;
END $$;

-- Drops the month's copy. Run by the opening in its transaction.
CREATE OR REPLACE FUNCTION accounts_dep.month_thaw(y integer, m integer) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  DELETE FROM accounts_dep.frozen_month WHERE ym = y * 100 + m;
END $$;

REVOKE EXECUTE ON FUNCTION accounts_dep.month_freeze(integer, integer) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION accounts_dep.month_thaw(integer, integer) FROM PUBLIC;

-- The frozen relations, one function per relation with the relation's own row type. A statement of a
-- closed month names accounts_dep.frozen_izdel(202403) where it named accounts_dep.izdel.
DO $do$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM accounts_dep.frozen_relations() LOOP
    EXECUTE format($f$CREATE OR REPLACE FUNCTION accounts_dep.%I(ym integer) RETURNS SETOF %s
  LANGUAGE sql STABLE AS $b$
  SELECT r.* FROM accounts_dep.frozen_row f CROSS JOIN LATERAL jsonb_populate_record(null::%s, f.row) r
   WHERE f.ym = $1 AND f.tbl = %L
$b$$f$, r.fn, r.rel, r.rel, r.rel);
  END LOOP;
END $do$;

-- accounts_dep.v_nom_s over the frozen products: the entries' money per worker, the group their product
-- had at the close, and day.
CREATE OR REPLACE FUNCTION accounts_dep.frozen_v_nom_s(ym integer) RETURNS SETOF accounts_dep.v_nom_s
  LANGUAGE sql STABLE AS $$
  SELECT s.w_id::numeric(15,0), g.id_class_item, s.data, sum((s.kol_vo - s.brak) * s.cena::numeric)
    FROM accounts_dep.smena s
    JOIN accounts_dep.frozen_gds_and_srv($1) g ON g.id = s.i_id
   GROUP BY s.w_id, g.id_class_item, s.data
$$;

-- The copy is read by whoever reads the sheets; it is written only through month_freeze.
REVOKE ALL ON accounts_dep.frozen_month, accounts_dep.frozen_row FROM PUBLIC;
DO $$
DECLARE
  g text;
BEGIN
  FOREACH g IN ARRAY ARRAY['tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse'] LOOP
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
      EXECUTE format('GRANT SELECT ON accounts_dep.frozen_month, accounts_dep.frozen_row TO %I', g);
    END IF;
  END LOOP;
END $$;

-- A month closed before its copy was kept gets one now: the reference rows as they are today.
DO $$
BEGIN
  PERFORM accounts_dep.month_freeze(l.i_year, l.i_mnth) FROM accounts_dep.month_lock l;
END $$;

-- An import of shift entries from a file: one history row with the file's name and how many entries it
-- wrote; the session's login and the program's role name the person, as for every other change.
CREATE OR REPLACE FUNCTION accounts_dep.log_import(file text, rows integer) RETURNS bigint
  LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  INSERT INTO accounts_dep.change_log (app_role, table_name, op, new_values)
  VALUES (accounts_dep.session_app_role(), 'entry_import', 'I', jsonb_build_object('file', file, 'rows', rows))
  RETURNING id
$$;
