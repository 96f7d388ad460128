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
