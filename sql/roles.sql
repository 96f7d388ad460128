-- Personal accounts: the four group roles of the program's roles. A person is a login role that is a
-- member of exactly one of them; the grants below give each group what the program's windows let that
-- role do. Run by the database owner (who needs CREATEROLE); running it again changes nothing.

SET client_min_messages = warning;

DO $$
DECLARE
  g text;
BEGIN
  FOREACH g IN ARRAY ARRAY['tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
      IF NOT (SELECT rolcreaterole OR rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        RAISE EXCEPTION USING ERRCODE = 'TB003',
          MESSAGE = format('Роль %s не может создавать роли: выполните от имени суперпользователя ALTER ROLE %I CREATEROLE и повторите.',
                           current_user, current_user);
      END IF;
      EXECUTE format('CREATE ROLE %I NOLOGIN', g);
    END IF;
  END LOOP;
END $$;

-- What every group reads: the journal, the reference books (as pickers), the reports, the sheets, the
-- explanation of an entry, the version row and the closed months. The staging tables and the change
-- history are read only by those who use them (below).
DO $$
DECLARE
  g text;
  t text;
BEGIN
  FOREACH g IN ARRAY ARRAY['tabel_administrators', 'tabel_foremen', 'tabel_planners', 'tabel_warehouse'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, cmn_department, '
                   'hrms_staffpos, adm_role TO %I', g);
    FOREACH t IN ARRAY ARRAY['accounts_dep.smena', 'accounts_dep.fatigue', 'accounts_dep.h_tabel', 'accounts_dep.person',
                             'accounts_dep.vid_oper', 'accounts_dep.oper', 'accounts_dep.norm', 'accounts_dep.ver',
                             'accounts_dep.month_lock', 'accounts_dep.calendar', 'accounts_dep.frozen_month', 'accounts_dep.frozen_row',
                             'accounts_dep.izdel', 'accounts_dep.v_nom_f', 'accounts_dep.v_nom_s',
                             'accounts_dep.accrual_kinds', 'accounts_dep.accrual_columns',
                             'cmn_contractor.person', 'cmn_classifier.item', 'cmn_gds_and_srv.gds_and_srv',
                             'cmn_department.department', 'hrms_staffpos.staffpos', 'adm_role.roles'] LOOP
      EXECUTE format('GRANT SELECT ON %s TO %I', t, g);
    END LOOP;
    -- the version check at every start raises the recorded build (never inserts while the row is there)
    EXECUTE format('GRANT UPDATE (d, t) ON accounts_dep.ver TO %I', g);
    -- closing and opening a month: the functions refuse whoever is not an administrator, in words
    EXECUTE format('GRANT EXECUTE ON FUNCTION accounts_dep.month_close(integer, integer), '
                   'accounts_dep.month_open(integer, integer) TO %I', g);
  END LOOP;
END $$;

-- Foremen: add entries (also a team's and a pay entry), the hour records of the hours list (add, change,
-- delete, the monthly average rate), the staging of a team and of a pay's composition, and the
-- time-sheet days those writes recompute. They change and delete no entry.
GRANT INSERT ON accounts_dep.smena TO tabel_foremen;
GRANT INSERT, UPDATE, DELETE ON accounts_dep.fatigue, accounts_dep.h_tabel TO tabel_foremen;
GRANT SELECT, INSERT, DELETE ON accounts_dep.person_temp, accounts_dep.painting_temp TO tabel_foremen;
GRANT USAGE ON SEQUENCE accounts_dep.smena_id_seq, accounts_dep.fatigue_id_seq, accounts_dep.h_tabel_id_seq,
  accounts_dep.person_temp_id_seq, accounts_dep.painting_temp_id_seq TO tabel_foremen;

-- Warehouse: accepts entries, which writes the status column alone.
GRANT UPDATE (ok) ON accounts_dep.smena TO tabel_warehouse;

-- Planners read only.

-- Administrators: everything the program writes. The workers' book writes accounts_dep.person, whose
-- trigger keeps cmn_contractor.person in step (as its owner, below); the month lock only through the
-- functions above; the change history is read in its window.
GRANT INSERT, UPDATE, DELETE ON accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, accounts_dep.person,
  accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.norm, cmn_classifier.item, cmn_gds_and_srv.gds_and_srv
  TO tabel_administrators;
GRANT SELECT, INSERT, DELETE ON accounts_dep.person_temp, accounts_dep.painting_temp TO tabel_administrators;
GRANT SELECT ON accounts_dep.change_log TO tabel_administrators;
-- the accountant's codes, names and order of the accrual kinds and columns
GRANT UPDATE (code, name, position) ON accounts_dep.accrual_kinds TO tabel_administrators;
GRANT UPDATE (title, position) ON accounts_dep.accrual_columns TO tabel_administrators;
-- the production calendar is kept by administrators
GRANT INSERT, UPDATE, DELETE ON accounts_dep.calendar TO tabel_administrators;
GRANT USAGE ON SEQUENCE accounts_dep.smena_id_seq, accounts_dep.fatigue_id_seq, accounts_dep.h_tabel_id_seq,
  accounts_dep.person_temp_id_seq, accounts_dep.painting_temp_id_seq, accounts_dep.person_id_seq,
  accounts_dep.vid_oper_id_seq, accounts_dep.oper_id_seq, accounts_dep.norm_id_seq, cmn_classifier.item_id_seq,
  cmn_gds_and_srv.gds_and_srv_id_seq TO tabel_administrators;

-- The ERP's people follow the workers' book through its trigger, which writes them as the owner, so that
-- no group needs to write cmn_contractor.person itself.
DO $$
BEGIN
  IF to_regprocedure('accounts_dep.person_sync()') IS NOT NULL THEN
    ALTER FUNCTION accounts_dep.person_sync() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
    REVOKE EXECUTE ON FUNCTION accounts_dep.person_sync() FROM PUBLIC;
  END IF;
END $$;

-- Nobody but the owner creates objects in the program's schemas (an older server granted CREATE on
-- public to everyone), and the functions that run as the owner are called only by their triggers or by
-- the program's own statements.
REVOKE CREATE ON SCHEMA public, accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, cmn_department,
  hrms_staffpos, adm_role FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION accounts_dep.month_lock_refuse(integer[]), accounts_dep.month_lock_check(),
  accounts_dep.month_lock_truncate(), accounts_dep.change_log_row(), accounts_dep.change_log_truncate(), accounts_dep.month_close_allowed(),
  accounts_dep.month_close(integer, integer), accounts_dep.month_open(integer, integer) FROM PUBLIC;

-- The import of shift entries records itself in the history through its function alone; it is an entry
-- write, so those who write entries may call it.
REVOKE EXECUTE ON FUNCTION accounts_dep.log_import(text, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION accounts_dep.log_import(text, integer) TO tabel_foremen, tabel_administrators;
