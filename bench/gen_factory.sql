-- Factory-scale data for timing the heavy statements: 400 workers, 30
-- nomenclature groups, 300 products, 20 operation kinds with about 1,500
-- operations and their norms, about 300,000 shift entries over 2023-2024,
-- about 30,000 hour records, and the monthly time-sheet rows built from them.
-- Loaded by bench/run_bench.sh into a database made from sql/schema.sql.
-- Deterministic: the random generator is seeded.
-- psql -v scale=5 makes a factory five times as large (5 × the workers, so 5 × the entries of a
-- month; the catalogue stays). The entries, hour records and sheet rows are written in the order a
-- factory writes them, day by day, so that one month lies together in the tables as it does there.

\set ON_ERROR_STOP on
\if :{?scale}
\else
\set scale 1
\endif
SET client_min_messages = warning;
SELECT setseed(0.4242) \gset

BEGIN;

-- workers (their ERP person rows follow through the trigger)
INSERT INTO accounts_dep.person (fio, s_staffpos_hl)
SELECT (ARRAY['Иванов','Петров','Сидоров','Кузнецов','Смирнов','Попов','Васильев',
              'Новиков','Фёдоров','Морозов','Волков','Алексеев','Лебедев','Семёнов',
              'Егоров','Павлов','Козлов','Степанов','Николаев','Орлов'])[1 + n % 20]
       || ' ' || substr('АБВГДЕЖЗИКЛМНОПРСТУФ', 1 + (n / 20) % 20, 1) || '.'
       || substr('АБВГДЕЖЗИКЛМНОПРСТУФ', 1 + (n * 7) % 20, 1) || '.',
       'Цех №' || (1 + n % 4)
  FROM generate_series(0, 400 * :scale - 1) n;

-- nomenclature groups
INSERT INTO cmn_classifier.item (s_caption, b_excluded)
SELECT 'Группа ' || lpad(n::text, 2, '0'), CASE WHEN n > 27 THEN 1 ELSE 0 END
  FROM generate_series(1, 30) n;

CREATE TEMP TABLE g_groups AS
SELECT row_number() OVER (ORDER BY id) AS rn, id
  FROM cmn_classifier.item WHERE id >= 10000;

-- products, each in one group
INSERT INTO cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, id_class_item)
SELECT 'Изделие ' || lpad(n::text, 3, '0'), '', 6,
       round((0.05 + random() * 2)::numeric, 3),
       (SELECT id FROM g_groups WHERE rn = 1 + n % 30)
  FROM generate_series(1, 300) n;

-- operation kinds (one of them a painting kind)
INSERT INTO accounts_dep.vid_oper (vid)
SELECT CASE n WHEN 1 THEN 'Покраска' ELSE 'Операция ' || lpad(n::text, 2, '0') END
  FROM generate_series(1, 20) n;

-- operations: about five kinds per product, some also as blanks (random
-- values are drawn in the select list, once per row)
INSERT INTO accounts_dep.oper (vid, naimen, i_id, cena_new)
SELECT vid, naimen, i_id, 0
  FROM (SELECT v.id AS vid, k.naimen, g.id::integer AS i_id, random() AS r
          FROM cmn_gds_and_srv.gds_and_srv g
          CROSS JOIN accounts_dep.vid_oper v
          CROSS JOIN (VALUES (0), (1)) k(naimen)
         WHERE g.id >= 10000 AND v.id >= 10000
        OFFSET 0) c
 WHERE r < CASE naimen WHEN 0 THEN 0.25 ELSE 0.07 END;

-- one to three norm tiers per operation
INSERT INTO accounts_dep.norm (o_id, norma, price, prize)
SELECT o.id, t * 100, round((0.5 + random() * 20)::numeric, 3)::double precision, (t - 1) * 5
  FROM (SELECT id, 1 + (random() * 2.4)::int AS tiers FROM accounts_dep.oper WHERE id >= 10000 OFFSET 0) o
  CROSS JOIN LATERAL generate_series(1, o.tiers) t;

-- hourly rates of the hour-record kinds
UPDATE accounts_dep.norm SET price = CASE o_id WHEN 7777 THEN 150 WHEN 7782 THEN 120
                                               WHEN 7783 THEN 100 ELSE 180 END
 WHERE o_id IN (7777, 7778, 7782, 7783);

CREATE TEMP TABLE g_ops AS
SELECT row_number() OVER (ORDER BY o.id) AS rn, o.id, o.i_id, o.vid, min(n.price) AS price
  FROM accounts_dep.oper o JOIN accounts_dep.norm n ON n.o_id = o.id
 WHERE o.id >= 10000
 GROUP BY o.id, o.i_id, o.vid;
CREATE UNIQUE INDEX ON g_ops (rn);
ANALYZE g_ops;

-- worker-days: each worker has a usual shift; weekdays almost always worked,
-- weekends rarely (then paid double). The r* columns are the row's random draws.
CREATE TEMP TABLE g_work AS
SELECT w_id, data, weekend,
       CASE WHEN r1 < 0.03 THEN 4 ELSE 1 + w_id % 3 END AS smena,
       r2, r3, r4, r5, r6
  FROM (SELECT p.id AS w_id, d::date AS data, extract(isodow FROM d) >= 6 AS weekend,
               random() AS r0, random() AS r1, random() AS r2, random() AS r3,
               random() AS r4, random() AS r5, random() AS r6
          FROM accounts_dep.person p
          CROSS JOIN generate_series(DATE '2023-01-01', DATE '2024-12-31', INTERVAL '1 day') d
        OFFSET 0) x
 WHERE r0 < CASE WHEN weekend THEN 0.05 ELSE 0.9 END;

-- each worker's repertoire: ten operations he works on
CREATE TEMP TABLE g_rep AS
SELECT p.id AS w_id, k, 1 + floor(random() * (SELECT count(*) FROM g_ops))::int AS rn
  FROM accounts_dep.person p CROSS JOIN generate_series(1, 10) k;

-- shift entries: one or two per worker-day, each an operation of his repertoire
CREATE TEMP TABLE g_pick AS
SELECT x.*, r.rn
  FROM (SELECT w.w_id, w.data, w.smena, w.weekend, k.k,
               1 + floor(random() * 10)::int AS pick,
               random() AS r, random() AS rb, random() AS rc
          FROM g_work w
          CROSS JOIN LATERAL generate_series(1, CASE WHEN w.r2 < 0.6 THEN 2 ELSE 1 END) k(k)
        OFFSET 0) x
  JOIN g_rep r ON r.w_id = x.w_id AND r.k = x.pick;

INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, "time",
                                vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
SELECT g.data, g.smena, g.w_id, o.i_id, o.id,
       o.price * CASE WHEN g.weekend THEN 2 ELSE 1 END
               * CASE g.smena WHEN 3 THEN 1.2 WHEN 4 THEN 1.5 ELSE 1 END,
       10 + floor(g.r * 490), floor(g.rb * 4)::int,
       CASE WHEN o.vid = (SELECT id FROM accounts_dep.vid_oper WHERE vid = 'Покраска')
            THEN 1 + floor(g.rc * 9)::int ELSE 0 END,
       CASE WHEN g.smena = 4 THEN 2 ELSE 4 END,
       g.data + INTERVAL '18 hours',
       CASE WHEN g.r < 0.01 THEN 'ta' WHEN g.r < 0.15 THEN 'no' ELSE 'ok' END,
       0, 0, 0, 0, 0, 0
  FROM g_pick g JOIN g_ops o ON o.rn = g.rn
 ORDER BY g.data, g.smena, g.w_id, g.k;

-- pay entries: team members (7779), painting operators (7780), auxiliary
-- workers (7781) and hanging (7784), about 2% of the worker-days
INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, "time", vvod, ok)
SELECT data, smena, w_id,
       CASE code WHEN 7779 THEN (SELECT min(i_id) FROM g_ops) ELSE code END,
       code, round((100 + r4 * 1400)::numeric, 2)::double precision, 1, 0,
       CASE WHEN code = 7779 THEN 0 ELSE code END, 8, data + INTERVAL '19 hours', 'ok'
  FROM (SELECT w.*, (ARRAY[7779, 7780, 7781, 7784])[1 + floor(w.r4 * 4)::int] AS code
          FROM g_work w WHERE w.r3 < 0.02) x
 ORDER BY data, smena, w_id;

-- hour records of maintenance work and average piecework, about 10% of the
-- worker-days, booked to the groups still in use
INSERT INTO accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
SELECT gr.id, x.kind, x.w_id, x.data, extract(month FROM x.data), extract(year FROM x.data), 1,
       1 + floor(x.r6 * 8)::int,
       (CASE x.kind WHEN 7777 THEN 150 WHEN 7782 THEN 120 WHEN 7783 THEN 100 ELSE 180 END)
         * CASE WHEN x.weekend THEN 2 ELSE 1 END * CASE WHEN x.night = 1 THEN 1.2 ELSE 1 END,
       CASE WHEN x.weekend THEN 1 ELSE 0 END, x.night
  FROM (SELECT w.*,
               (ARRAY[7777, 7777, 7782, 7783, 7778, 7778])[1 + floor(w.r4 * 6)::int] AS kind,
               CASE WHEN w.r2 < 0.2 THEN 1 ELSE 0 END AS night,
               1 + floor(w.r5 * 27)::int AS grn
          FROM g_work w WHERE w.r3 > 0.90) x
  JOIN g_groups gr ON gr.rn = x.grn
 ORDER BY x.data, x.w_id;

-- the monthly time-sheet rows, as the rebuilds would write them
DO $$
DECLARE
  s_cols text;
  f_cols text;
  d_list text;
BEGIN
  SELECT string_agg(format('sum(e."time") FILTER (WHERE extract(day FROM e.data) = %s)', n), ', '),
         string_agg(format('sum(f.cnt) FILTER (WHERE extract(day FROM f.d_date) = %s)', n), ', '),
         string_agg('d' || n, ', ')
    INTO s_cols, f_cols, d_list
    FROM generate_series(1, 31) n;

  EXECUTE format(
    'INSERT INTO accounts_dep.h_tabel (w_id, month, year, smena, %s)
     SELECT e.w_id, extract(month FROM e.data), extract(year FROM e.data), e.smena, %s
       FROM accounts_dep.smena e
      GROUP BY e.w_id, extract(month FROM e.data), extract(year FROM e.data), e.smena
      ORDER BY 3, 2, 1, 4',
    d_list, s_cols);

  EXECUTE format(
    'INSERT INTO accounts_dep.h_tabel (w_id, month, year, i_type, i_night, id_nom, %s)
     SELECT f.id_p, f.i_mnth, f.i_year, f.id_o, f.i_night, f.id_nom, %s
       FROM accounts_dep.fatigue f
      GROUP BY f.id_p, f.i_mnth, f.i_year, f.id_o, f.i_night, f.id_nom
      ORDER BY 3, 2, 1, 4, 5, 6',
    d_list, f_cols);
END $$;

COMMIT;

VACUUM ANALYZE accounts_dep.person, accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.norm,
  accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, cmn_contractor.person,
  cmn_classifier.item, cmn_gds_and_srv.gds_and_srv;

SELECT (SELECT count(*) FROM accounts_dep.person)  AS workers,
       (SELECT count(*) FROM accounts_dep.izdel)   AS products,
       (SELECT count(*) FROM accounts_dep.oper)    AS operations,
       (SELECT count(*) FROM accounts_dep.norm)    AS norms,
       (SELECT count(*) FROM accounts_dep.smena)   AS entries,
       (SELECT count(*) FROM accounts_dep.fatigue) AS hour_records,
       (SELECT count(*) FROM accounts_dep.h_tabel) AS sheet_rows;
