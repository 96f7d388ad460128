-- Accruals handed to the accounting program: the code, name and order of each accrual kind, and the
-- title and order of each column of the file, kept here so that the accountant can match the loader of
-- the accounting program without a new build. Running it again keeps what was changed.

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS accounts_dep.accrual_kinds (
  kind     varchar(32)  NOT NULL,   -- the program's own name of the kind (fixed)
  code     varchar(32)  NOT NULL,   -- the accounting program's code
  name     varchar(254) NOT NULL,
  position integer      NOT NULL,   -- order of the kinds within a worker's rows
  CONSTRAINT accrual_kinds_pkey PRIMARY KEY (kind)
);

INSERT INTO accounts_dep.accrual_kinds (kind, code, name, position) VALUES
  ('piecework',   '101', 'Сдельная оплата',                     1),
  ('helpers',     '102', 'Доли подсобных рабочих',              2),
  ('painting',    '103', 'Оплата оператора покраски',           3),
  ('hanging',     '104', 'Оплата навески',                      4),
  ('maintenance', '105', 'Хозяйственные работы (повременно)',   5),
  ('average',     '106', 'Среднесдельная оплата (повременно)',  6),
  ('regional',    '110', 'Районный коэффициент',                7)
ON CONFLICT (kind) DO NOTHING;

-- A column with a position of 0 or less is left out of the file.
CREATE TABLE IF NOT EXISTS accounts_dep.accrual_columns (
  field    varchar(32)  NOT NULL,   -- the program's own name of the column (fixed)
  title    varchar(254) NOT NULL,
  position integer      NOT NULL,
  CONSTRAINT accrual_columns_pkey PRIMARY KEY (field)
);

INSERT INTO accounts_dep.accrual_columns (field, title, position) VALUES
  ('tab_no', 'Табельный номер', 1),
  ('fio',    'ФИО',             2),
  ('code',   'Код вида',        3),
  ('kind',   'Вид начисления',  4),
  ('days',   'Дни',             5),
  ('hours',  'Часы',            6),
  ('amount', 'Сумма',           7)
ON CONFLICT (field) DO NOTHING;
