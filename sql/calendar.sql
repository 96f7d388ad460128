-- The factory's production calendar: one row per day with its kind. Applies to a database made from
-- schema.sql or to an existing enterprise database; running it again changes nothing (days already
-- there, possibly changed by an administrator, are kept).
--
-- The years 2024-2027 are filled from the weekends, the public holidays of the Russian Federation
-- (Labour Code, article 112: 1-8 January, 23 February, 8 March, 1 May, 9 May, 12 June, 4 November) and
-- the government's decrees moving days off: No. 1301 of 10.08.2023 (2024), No. 1335 of 04.10.2024
-- (2025), No. 1466 of 24.09.2025 (2026). For 2027 only the rule of article 112 is applied (a holiday on
-- a weekend moves the day off to the next working day; the January weekend days stay where they fall)
-- until the decree for 2027 is entered here or in the calendar window. A shortened day is the working
-- day before a holiday (one hour shorter).
--   kind: 0 working day, 1 day off, 2 public holiday, 3 shortened pre-holiday day

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS accounts_dep.calendar (
  d_date date     NOT NULL,
  kind   smallint NOT NULL CHECK (kind BETWEEN 0 AND 3),
  CONSTRAINT calendar_pkey PRIMARY KEY (d_date)
);

INSERT INTO accounts_dep.calendar(d_date, kind)
SELECT d::date,
       coalesce(x.kind, CASE WHEN extract(isodow FROM d) >= 6 THEN 1 ELSE 0 END)
  FROM generate_series(date '2024-01-01', date '2027-12-31', interval '1 day') AS d
  LEFT JOIN (VALUES
    -- public holidays (also where they fall on a weekend)
    ('2024-01-01', 2), ('2024-01-02', 2), ('2024-01-03', 2), ('2024-01-04', 2), ('2024-01-05', 2), ('2024-01-06', 2),
    ('2024-01-07', 2), ('2024-01-08', 2), ('2024-02-23', 2), ('2024-03-08', 2), ('2024-05-01', 2), ('2024-05-09', 2),
    ('2024-06-12', 2), ('2024-11-04', 2),
    -- 2024: days off moved by the decree, working Saturdays, shortened days
    ('2024-04-29', 1), ('2024-04-30', 1), ('2024-05-10', 1), ('2024-12-30', 1), ('2024-12-31', 1),
    ('2024-04-27', 0), ('2024-11-02', 3), ('2024-12-28', 0),
    ('2024-02-22', 3), ('2024-03-07', 3), ('2024-05-08', 3), ('2024-06-11', 3),

    ('2025-01-01', 2), ('2025-01-02', 2), ('2025-01-03', 2), ('2025-01-04', 2), ('2025-01-05', 2), ('2025-01-06', 2),
    ('2025-01-07', 2), ('2025-01-08', 2), ('2025-02-23', 2), ('2025-03-08', 2), ('2025-05-01', 2), ('2025-05-09', 2),
    ('2025-06-12', 2), ('2025-11-04', 2),
    ('2025-05-02', 1), ('2025-05-08', 1), ('2025-06-13', 1), ('2025-11-03', 1), ('2025-12-31', 1),
    ('2025-11-01', 3),
    ('2025-03-07', 3), ('2025-04-30', 3), ('2025-06-11', 3),

    ('2026-01-01', 2), ('2026-01-02', 2), ('2026-01-03', 2), ('2026-01-04', 2), ('2026-01-05', 2), ('2026-01-06', 2),
    ('2026-01-07', 2), ('2026-01-08', 2), ('2026-02-23', 2), ('2026-03-08', 2), ('2026-05-01', 2), ('2026-05-09', 2),
    ('2026-06-12', 2), ('2026-11-04', 2),
    ('2026-01-09', 1), ('2026-03-09', 1), ('2026-05-11', 1), ('2026-12-31', 1),
    ('2026-04-30', 3), ('2026-05-08', 3), ('2026-06-11', 3), ('2026-11-03', 3),

    ('2027-01-01', 2), ('2027-01-02', 2), ('2027-01-03', 2), ('2027-01-04', 2), ('2027-01-05', 2), ('2027-01-06', 2),
    ('2027-01-07', 2), ('2027-01-08', 2), ('2027-02-23', 2), ('2027-03-08', 2), ('2027-05-01', 2), ('2027-05-09', 2),
    ('2027-06-12', 2), ('2027-11-04', 2),
    ('2027-05-03', 1), ('2027-05-10', 1), ('2027-06-14', 1),
    ('2027-02-22', 3), ('2027-03-05', 3), ('2027-04-30', 3), ('2027-05-07', 3), ('2027-06-11', 3), ('2027-11-03', 3),
    ('2027-12-31', 3)
  ) AS x(day, kind) ON x.day::date = d::date
ON CONFLICT (d_date) DO NOTHING;
