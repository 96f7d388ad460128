-- Closed months and the change history. Applies to a database made from schema.sql, or to an
-- existing enterprise database with the program's tables; running it again changes nothing.

-- A closed month: the year and month, when and by whom it was closed.
CREATE TABLE IF NOT EXISTS accounts_dep.month_lock (
  i_year    integer     NOT NULL,
  i_mnth    integer     NOT NULL CHECK (i_mnth BETWEEN 1 AND 12),
  closed_at timestamptz NOT NULL DEFAULT now(),
  closed_by text        NOT NULL DEFAULT (session_user || ' / ' || coalesce(current_setting('application_name', true), '')),
  CONSTRAINT month_lock_pkey PRIMARY KEY (i_year, i_mnth)
);
