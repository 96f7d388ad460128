-- Demo data for a new user: a small stamping, welding and painting plant with
-- about two dozen workers, its products, operations and prices, and a month of
-- shift entries, hour records and time-sheet rows ending today.
--
-- Run by psql as role sys (ON_ERROR_STOP) right after schema.sql, into a fresh
-- database. Everything is written in one transaction.
--
-- Dates: the month runs from 30 days before the load date up to and including
-- the load date (current_date at load time), so today's journal is never empty.
-- The "random" choices are hashes of stable keys (worker, date, shift), so two
-- loads on the same day give the same rows, and loads on different days agree
-- on the days they share.

\set ON_ERROR_STOP on
SET client_min_messages = warning;

BEGIN;

-- The load date and the first day of the demo month.
CREATE TEMP TABLE demo_day ON COMMIT DROP AS
SELECT current_date AS last_day, current_date - 30 AS first_day;

-- A stable number in [0, 1) for a key.
CREATE FUNCTION pg_temp.rnd(k text) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS
$$ SELECT ('x' || substr(md5(k), 1, 8))::bit(32)::bigint / 4294967296.0 $$;

------------------------------------------------------------------------------
-- Lookups of the worker card: departments, staff positions, roles.
------------------------------------------------------------------------------
INSERT INTO cmn_department.department (id, id_branch, s_code, s_caption, s_description, id_parent) VALUES
  (1,  1, '1',  'Завод металлоизделий',              '', NULL),
  (10, 1, '10', 'Заготовительный участок',           '', 1),
  (20, 1, '20', 'Цех штамповки №1',                  '', 1),
  (30, 1, '30', 'Сварочный цех №2',                  '', 1),
  (40, 1, '40', 'Участок окраски',                   '', 1),
  (50, 1, '50', 'Сборочный участок',                 '', 1),
  (60, 1, '60', 'Склад готовой продукции',           '', 1),
  (70, 1, '70', 'Ремонтно-механический участок',     '', 1),
  (80, 1, '80', 'Хозяйственный участок',             '', 1);

INSERT INTO hrms_staffpos.staffpos (id, id_department, s_code, s_caption, d_begin, d_end, s_description) VALUES
  (101, 10, '101', 'Резчик металла',                date '2015-01-01', NULL, ''),
  (102, 20, '102', 'Штамповщик',                    date '2015-01-01', NULL, ''),
  (103, 20, '103', 'Оператор гибочного пресса',     date '2015-01-01', NULL, ''),
  (104, 30, '104', 'Электросварщик',                date '2015-01-01', NULL, ''),
  (105, 30, '105', 'Подсобный рабочий',             date '2015-01-01', NULL, ''),
  (106, 40, '106', 'Маляр',                         date '2015-01-01', NULL, ''),
  (107, 40, '107', 'Оператор линии окраски',        date '2018-03-01', NULL, ''),
  (108, 50, '108', 'Слесарь-сборщик',               date '2015-01-01', NULL, ''),
  (109, 60, '109', 'Упаковщик',                     date '2015-01-01', NULL, ''),
  (110, 70, '110', 'Слесарь-ремонтник',             date '2015-01-01', NULL, ''),
  (111, 80, '111', 'Разнорабочий',                  date '2015-01-01', NULL, ''),
  (112, 20, '112', 'Мастер смены',                  date '2015-01-01', NULL, '');

INSERT INTO adm_role.roles (id, s_name, s_caption, d_begin, d_end, b_active) VALUES
  (1, 'worker',     'Рабочий',                         date '2015-01-01', NULL, 1),
  (2, 'foreman',    'Мастер смены',                    date '2015-01-01', NULL, 1),
  (3, 'planner',    'Планово-экономический отдел',     date '2015-01-01', NULL, 1),
  (4, 'storekeeper','Кладовщик склада ГП',             date '2015-01-01', NULL, 1),
  (5, 'accountant', 'Администратор бухгалтерии',       date '2015-01-01', NULL, 1),
  (6, 'archive',    'Уволенные (архив)',               date '2015-01-01', date '2020-12-31', 0);

------------------------------------------------------------------------------
-- Workers. The person trigger mirrors each row into cmn_contractor.person.
-- skill: which operation kinds the worker does; shift: his usual shift
-- (aux: auxiliary worker of a team, paintop: painting line operator,
-- maint: maintenance hours only).
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_worker (
  ord   integer PRIMARY KEY,
  fio   text NOT NULL UNIQUE,
  post  text NOT NULL,
  skill text NOT NULL,
  shift integer,
  w_id  integer
) ON COMMIT DROP;

INSERT INTO demo_worker (ord, fio, post, skill, shift) VALUES
  ( 1, 'Кузнецов А.П.',  'Штамповщик, цех штамповки №1',            'stamp',   1),
  ( 2, 'Иванов С.В.',    'Штамповщик, цех штамповки №1',            'stamp',   1),
  ( 3, 'Попов Д.А.',     'Электросварщик, сварочный цех №2',        'weld',    1),
  ( 4, 'Соколов М.И.',   'Электросварщик, сварочный цех №2',        'weld',    1),
  ( 5, 'Лебедева О.В.',  'Маляр, участок окраски',                  'paint',   1),
  ( 6, 'Новикова Т.С.',  'Маляр, участок окраски',                  'paint',   1),
  ( 7, 'Морозов В.Г.',   'Слесарь-сборщик, сборочный участок',      'asm',     1),
  ( 8, 'Волков И.Н.',    'Слесарь-сборщик, сборочный участок',      'asm',     1),
  ( 9, 'Фёдоров П.К.',   'Оператор гибочного пресса, цех №1',       'bend',    1),
  (10, 'Михайлов Р.Е.',  'Резчик металла, заготовительный участок', 'cut',     1),
  (11, 'Козлов Н.А.',    'Штамповщик, цех штамповки №1',            'stamp',   2),
  (12, 'Степанов Ю.В.',  'Электросварщик, сварочный цех №2',        'weld',    2),
  (13, 'Павлова Л.М.',   'Маляр, участок окраски',                  'paint',   2),
  (14, 'Николаев А.С.',  'Слесарь-сборщик, сборочный участок',      'asm',     2),
  (15, 'Орлов К.Д.',     'Оператор гибочного пресса, цех №1',       'bend',    2),
  (16, 'Андреева Н.П.',  'Упаковщик, склад готовой продукции',      'pack',    2),
  (17, 'Макаров Е.В.',   'Резчик металла, заготовительный участок', 'cut',     2),
  (18, 'Захаров Г.И.',   'Штамповщик, цех штамповки №1',            'stamp',   3),
  (19, 'Зайцев О.А.',    'Электросварщик, сварочный цех №2',        'weld',    3),
  (20, 'Белова С.Ю.',    'Маляр, участок окраски',                  'paint',   3),
  (21, 'Григорьев В.В.', 'Слесарь-сборщик, сборочный участок',      'asm',     3),
  (22, 'Романов Д.С.',   'Подсобный рабочий, сварочный цех №2',     'aux',     1),
  (23, 'Васильев А.Ю.',  'Подсобный рабочий, сборочный участок',    'aux',     2),
  (24, 'Комарова И.А.',  'Оператор линии окраски',                  'paintop', 1),
  (25, 'Тарасов Б.Н.',   'Слесарь-ремонтник, РМУ',                  'maint',   NULL),
  (26, 'Ефимов С.Л.',    'Разнорабочий, хозяйственный участок',     'maint',   NULL);

INSERT INTO accounts_dep.person (fio, s_staffpos_hl)
SELECT fio, post FROM demo_worker ORDER BY ord;

UPDATE demo_worker w SET w_id = p.id FROM accounts_dep.person p WHERE p.fio = w.fio;

------------------------------------------------------------------------------
-- Nomenclature groups (level-2 classifier items; the item trigger fills the
-- level, parent and code) and products.
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_group (
  ord     integer PRIMARY KEY,
  caption text NOT NULL,
  excl    integer NOT NULL,
  id      numeric(15,0)
) ON COMMIT DROP;

INSERT INTO demo_group (ord, caption, excl) VALUES
  (1, 'Радиаторы',  0),
  (2, 'Корпуса',    0),
  (3, 'Кронштейны', 0),
  (4, 'Панели',     0),
  (5, 'Крепёж',     0),
  (6, 'Конвекторы', 1);   -- taken out of production

INSERT INTO cmn_classifier.item (s_caption, b_excluded)
SELECT caption, excl FROM demo_group ORDER BY ord;

UPDATE demo_group g SET id = i.id
  FROM cmn_classifier.item i WHERE i.id_level = 2 AND i.s_caption = g.caption;

-- size scales a product's norms (down) and piece prices (up).
CREATE TEMP TABLE demo_product (
  ord   integer PRIMARY KEY,
  marka text NOT NULL,
  grp   integer NOT NULL,
  massa numeric NOT NULL,
  size  numeric NOT NULL,
  id    integer
) ON COMMIT DROP;

INSERT INTO demo_product (ord, marka, grp, massa, size) VALUES
  ( 1, 'РК-300',  1, 1,     0.70),
  ( 2, 'РК-500',  1, 1,     1.00),
  ( 3, 'РК-700',  1, 1,     1.30),
  ( 4, 'РК-1000', 1, 2,     1.70),
  ( 5, 'КЩ-400',  2, 1,     1.00),
  ( 6, 'КЩ-600',  2, 1,     1.40),
  ( 7, 'КУ-2',    2, 0.5,   0.80),
  ( 8, 'КБ-12',   3, 0.05,  0.50),
  ( 9, 'КБ-24',   3, 0.1,   0.70),
  (10, 'КН-8',    3, 0.02,  0.40),
  (11, 'ПО-60',   4, 0.5,   0.90),
  (12, 'ПО-120',  4, 1,     1.30),
  (13, 'СК-10',   5, 0.005, 0.25),
  (14, 'ХМ-6',    5, 0.004, 0.30),
  (15, 'КВ-20',   6, 1,     1.20);

-- Written as the product card writes them.
INSERT INTO cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, id_class_item)
SELECT p.marka, '', 6, p.massa, g.id
  FROM demo_product p JOIN demo_group g ON g.ord = p.grp
 ORDER BY p.ord;

UPDATE demo_product p SET id = g.id
  FROM cmn_gds_and_srv.gds_and_srv g WHERE g.s_caption = p.marka;

------------------------------------------------------------------------------
-- Operation kinds with their norm and piece price for a product of size 1.
-- Two painting kinds ("краска" in the name) carry a paint colour.
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_kind (
  ord   integer PRIMARY KEY,
  code  text NOT NULL UNIQUE,
  vid   text NOT NULL,
  norma integer NOT NULL,   -- pieces per 8 hours
  price numeric NOT NULL,   -- roubles per piece
  id    integer
) ON COMMIT DROP;

INSERT INTO demo_kind (ord, code, vid, norma, price) VALUES
  (1, 'cut',   'Резка',             600,  5.10),
  (2, 'stamp', 'Штамповка',         800,  3.75),
  (3, 'bend',  'Гибка',             500,  6.30),
  (4, 'weld',  'Сварка',             60, 57.00),
  (5, 'grind', 'Зачистка швов',     160, 18.60),
  (6, 'asm',   'Сборка',             40, 84.00),
  (7, 'prime', 'Грунт и покраска', 220, 14.10),
  (8, 'paint', 'Покраска',          180, 17.70),
  (9, 'pack',  'Упаковка',          300, 10.20);

INSERT INTO accounts_dep.vid_oper (vid) SELECT vid FROM demo_kind ORDER BY ord;
UPDATE demo_kind k SET id = v.id FROM accounts_dep.vid_oper v WHERE v.vid = k.vid;

-- Clearer names for the two extra maintenance kinds, and the hourly rates of
-- the four kinds of hour records (kept in the norm rows of their operations).
UPDATE accounts_dep.vid_oper SET vid = 'Хоз. работы (уборка)'  WHERE id = 7782;
UPDATE accounts_dep.vid_oper SET vid = 'Хоз. работы (ремонт)'  WHERE id = 7783;
UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption = 'Хоз. работы (уборка)' WHERE id = 7782;
UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption = 'Хоз. работы (ремонт)' WHERE id = 7783;
UPDATE accounts_dep.norm n SET price = r.price
  FROM (VALUES (7777, 280.0), (7778, 420.0), (7782, 240.0), (7783, 350.0)) AS r(o_id, price)
 WHERE n.o_id = r.o_id;

------------------------------------------------------------------------------
-- Operations: which kinds each group's products go through, as finished
-- product (naimen 0) or as blanks (naimen 1).
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_route (grp integer, code text, naimen integer) ON COMMIT DROP;
INSERT INTO demo_route (grp, code, naimen) VALUES
  (1, 'cut', 1), (1, 'stamp', 1), (1, 'weld', 1), (1, 'weld', 0), (1, 'grind', 0),
  (1, 'prime', 0), (1, 'paint', 0), (1, 'pack', 0),
  (2, 'cut', 1), (2, 'bend', 1), (2, 'weld', 0), (2, 'grind', 0), (2, 'prime', 0),
  (2, 'paint', 0), (2, 'asm', 0), (2, 'pack', 0),
  (3, 'cut', 1), (3, 'stamp', 1), (3, 'stamp', 0), (3, 'bend', 1), (3, 'paint', 0),
  (4, 'cut', 1), (4, 'bend', 1), (4, 'prime', 0), (4, 'paint', 0), (4, 'asm', 0), (4, 'pack', 0),
  (5, 'stamp', 0), (5, 'bend', 0), (5, 'prime', 0),
  (6, 'cut', 1), (6, 'bend', 1), (6, 'weld', 0), (6, 'paint', 0), (6, 'asm', 0);

INSERT INTO accounts_dep.oper (vid, naimen, i_id, cena_new)
SELECT k.id, r.naimen, p.id, 0
  FROM demo_product p
  JOIN demo_route r ON r.grp = p.grp
  JOIN demo_kind k ON k.code = r.code
 ORDER BY p.ord, k.ord, r.naimen;

-- One to three norm tiers per operation: a higher norm pays a little more per
-- piece and a bonus. Prices carry two to four decimals.
INSERT INTO accounts_dep.norm (o_id, norma, price, prize)
WITH op AS (
  SELECT o.id, o.naimen, k.norma, k.price, p.size,
         pg_temp.rnd('tiers|' || o.id) AS r_tiers,
         pg_temp.rnd('price|' || o.id) AS r_price,
         pg_temp.rnd('dec|'   || o.id) AS r_dec
    FROM accounts_dep.oper o
    JOIN demo_kind k ON k.id = o.vid
    JOIN demo_product p ON p.id = o.i_id
)
SELECT op.id,
       greatest(5, round(op.norma / op.size * (1 + 0.15 * (t - 1)) / 5) * 5)::integer,
       round(op.price * op.size * (0.92 + 0.16 * op.r_price::numeric) * (1 + 0.08 * (t - 1)),
             CASE WHEN op.r_dec < 0.35 THEN 2 WHEN op.r_dec < 0.8 THEN 3 ELSE 4 END)::double precision,
       CASE t WHEN 1 THEN 0 WHEN 2 THEN 10 ELSE 15 END
  FROM op
  CROSS JOIN LATERAL generate_series(1, 1 + floor(op.r_tiers * 3)::integer) AS t
 ORDER BY op.id, t;

------------------------------------------------------------------------------
-- Who works which shift on which day, and how many hours.
-- Weekdays: every piece worker in his shift, a few absent; some take a
-- 4-hour overtime (shift view 4). Saturdays: half of shifts 1 and 2.
-- Sundays: a third of shift 1. Shift 3 (nights) only on weekdays.
-- Some days a piece worker loses half his shift to idle time, paid as
-- average piecework (7778), or to repair work (7777).
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_roster ON COMMIT DROP AS
WITH days AS (
  SELECT d::date AS data,
         extract(isodow FROM d)::integer AS dow,
         (d::date - date '2000-01-01') AS jd
    FROM demo_day, generate_series(first_day, last_day, interval '1 day') AS d
), base AS (
  SELECT w.ord, w.w_id, w.skill, d.data, d.dow, d.jd,
         CASE WHEN d.dow <= 5 THEN w.shift
              WHEN d.dow = 6 AND w.shift IN (1, 2) AND (w.ord + d.jd) % 2 = 0 THEN w.shift
              WHEN d.dow = 7 AND w.shift = 1 AND (w.ord + d.jd) % 3 = 0 THEN 1
         END AS smena,
         pg_temp.rnd(concat_ws('|', 'absent', w.ord, d.data)) AS r_abs,
         pg_temp.rnd(concat_ws('|', 'hours',  w.ord, d.data)) AS r_h,
         pg_temp.rnd(concat_ws('|', 'idle',   w.ord, d.data)) AS r_idle
    FROM demo_worker w CROSS JOIN days d
   WHERE w.skill NOT IN ('aux', 'paintop', 'maint')
), shift_hours AS (
  SELECT b.*,
         CASE WHEN b.dow >= 6 THEN CASE WHEN b.r_h < 0.25 THEN 4 ELSE 8 END
              WHEN b.smena = 3 THEN CASE WHEN b.r_h < 0.25 THEN 12 ELSE 8 END
              WHEN b.r_h < 0.05 THEN 4
              WHEN b.r_h < 0.10 THEN 11
              WHEN b.r_h < 0.14 THEN 12
              ELSE 8
         END AS full_hours
    FROM base b
   WHERE b.smena IS NOT NULL AND (b.dow >= 6 OR b.r_abs >= 0.06)
), regular AS (
  SELECT ord, w_id, skill, data, dow, jd, smena,
         CASE WHEN dow <= 5 AND full_hours = 8 AND r_idle < 0.08 THEN 4 ELSE full_hours END AS hours,
         CASE WHEN dow <= 5 AND full_hours = 8 AND r_idle < 0.05 THEN 7778
              WHEN dow <= 5 AND full_hours = 8 AND r_idle < 0.08 THEN 7777
         END AS x_kind
    FROM shift_hours
)
SELECT ord, w_id, skill, data, dow, jd, smena, hours, x_kind,
       CASE WHEN x_kind IS NOT NULL THEN 4 END AS x_hours
  FROM regular
UNION ALL
SELECT ord, w_id, skill, data, dow, jd, 4, 4, NULL::integer, NULL::integer
  FROM regular
 WHERE dow <= 5 AND smena IN (1, 2) AND hours = 8 AND x_kind IS NULL
   AND pg_temp.rnd(concat_ws('|', 'overtime', ord, data)) < 0.12;

------------------------------------------------------------------------------
-- Shift entries.
------------------------------------------------------------------------------

-- Operations a worker of each skill may be given (not of the excluded group),
-- numbered per skill.
CREATE TEMP TABLE demo_cand ON COMMIT DROP AS
WITH skill_kind(skill, code) AS (
  VALUES ('cut', 'cut'), ('stamp', 'stamp'), ('bend', 'bend'), ('weld', 'weld'),
         ('weld', 'grind'), ('asm', 'asm'), ('paint', 'prime'), ('paint', 'paint'),
         ('pack', 'pack')
), c AS (
  SELECT sk.skill, o.id AS o_id, o.i_id, k.code, k.ord AS k_ord, p.ord AS p_ord, o.naimen,
         (SELECT min(n.price) FROM accounts_dep.norm n WHERE n.o_id = o.id) AS price,
         (SELECT n.norma FROM accounts_dep.norm n WHERE n.o_id = o.id
           ORDER BY n.price, n.norma LIMIT 1) AS norma
    FROM skill_kind sk
    JOIN demo_kind k ON k.code = sk.code
    JOIN accounts_dep.oper o ON o.vid = k.id
    JOIN demo_product p ON p.id = o.i_id
    JOIN demo_group g ON g.ord = p.grp
   WHERE g.excl = 0
)
SELECT c.*,
       (row_number() OVER (PARTITION BY skill ORDER BY p_ord, k_ord, naimen) - 1)::integer AS idx,
       (count(*) OVER (PARTITION BY skill))::integer AS n
  FROM c;

-- A worker's shift is one entry, or two of different operations (painters
-- more often split between primer and colour). A worker stays on the same
-- products for a few days running.
CREATE TEMP TABLE demo_entry ON COMMIT DROP AS
WITH split AS (
  SELECT r.*,
         CASE WHEN r.hours > 4
               AND pg_temp.rnd(concat_ws('|', 'split', r.ord, r.data, r.smena))
                   < CASE WHEN r.skill = 'paint' THEN 0.4 ELSE 0.15 END
              THEN 2 ELSE 1 END AS parts,
         pg_temp.rnd(concat_ws('|', 'part', r.ord, r.data, r.smena)) AS r_part,
         (SELECT max(n) FROM demo_cand c WHERE c.skill = r.skill) AS n,
         pg_temp.rnd(concat_ws('|', 'op',  r.ord, r.jd / 4, r.smena)) AS r_op1,
         pg_temp.rnd(concat_ws('|', 'op2', r.ord, r.data, r.smena))   AS r_op2
    FROM demo_roster r
), parts AS (
  SELECT s.ord, s.w_id, s.skill, s.data, s.dow, s.smena, e.seq,
         CASE WHEN s.parts = 1 THEN s.hours
              WHEN e.seq = 1 THEN ceil(s.hours / 2.0)::integer + floor(s.r_part * 3)::integer
              ELSE floor(s.hours / 2.0)::integer - floor(s.r_part * 3)::integer END AS hours,
         CASE WHEN e.seq = 1 THEN floor(s.r_op1 * s.n)::integer
              ELSE (floor(s.r_op1 * s.n)::integer + 1 + floor(s.r_op2 * (s.n - 1))::integer) % s.n
         END AS idx
    FROM split s
    CROSS JOIN LATERAL generate_series(1, s.parts) AS e(seq)
), priced AS (
  SELECT p.*, c.o_id, c.i_id, c.code, c.norma,
         CASE c.code WHEN 'prime' THEN 1
                     WHEN 'paint' THEN 2 + floor(pg_temp.rnd(concat_ws('|', 'color', p.ord, p.data, p.seq)) * 5)::integer
                     ELSE 0 END AS color,
         -- piece price with the day-off and shift factors, as the price list hands it on
         round((c.price * CASE WHEN p.dow >= 6 THEN 2 ELSE 1 END
                         * CASE p.smena WHEN 3 THEN 1.2 WHEN 4 THEN 1.5 ELSE 1 END)::numeric, 4) AS cena,
         greatest(1, round(c.norma * p.hours / 8.0
                           * (0.8 + 0.45 * pg_temp.rnd(concat_ws('|', 'qty', p.ord, p.data, p.smena, p.seq)))))::integer AS kol_vo,
         pg_temp.rnd(concat_ws('|', 'brak', p.ord, p.data, p.smena, p.seq)) AS r_brak
    FROM parts p
    JOIN demo_cand c ON c.skill = p.skill AND c.idx = p.idx
)
SELECT ord, w_id, skill, data, dow, smena, seq, hours, o_id, i_id, code, color, cena, kol_vo,
       CASE WHEN r_brak < 0.72 THEN 0
            ELSE least(kol_vo - 1, 1 + floor(kol_vo * 0.025 * (r_brak - 0.72) / 0.28))::integer
       END AS brak
  FROM priced;

-- Team entries (operation 7779): on weekdays an auxiliary worker helps a
-- welder of shift 1 and an assembler of shift 2. His hourly amount is 0.7 of
-- the helped entry's output per hour; his entry is 1 piece at hours x that.
CREATE TEMP TABLE demo_team ON COMMIT DROP AS
WITH team(aux_ord, smena, skill) AS (VALUES (22, 1, 'weld'), (23, 2, 'asm')),
helped AS (
  SELECT DISTINCT ON (t.aux_ord, e.data)
         t.aux_ord, e.data, e.smena, e.i_id, e.color, e.cena, e.kol_vo, e.brak, e.hours
    FROM team t
    JOIN demo_entry e ON e.skill = t.skill AND e.smena = t.smena
   WHERE e.dow <= 5 AND e.hours >= 4 AND e.code <> 'grind'
   ORDER BY t.aux_ord, e.data, e.ord, e.seq
)
SELECT w.w_id, h.data, h.smena, h.i_id, h.color,
       CASE WHEN pg_temp.rnd(concat_ws('|', 'auxh', h.aux_ord, h.data)) < 0.2 THEN 4 ELSE 8 END AS hours,
       round(0.7 * h.cena * (h.kol_vo - h.brak) / h.hours, 2) AS rate
  FROM helped h
  JOIN demo_worker w ON w.ord = h.aux_ord
 WHERE pg_temp.rnd(concat_ws('|', 'absent', h.aux_ord, h.data)) >= 0.06;

-- Painting line operator (operation and product 7780): on weekdays his pay for
-- 8 hours is 1.2 x the hourly output of the painters of shift 1, counted per
-- painter, kind and colour, each rate rounded to kopecks.
CREATE TEMP TABLE demo_paintop ON COMMIT DROP AS
WITH grp AS (
  SELECT e.data, e.w_id, e.code, e.color,
         sum(e.cena * (e.kol_vo - e.brak))::numeric(100,2) AS f_summ,
         sum(e.hours) AS t_time
    FROM demo_entry e
   WHERE e.smena = 1 AND e.dow <= 5 AND e.code IN ('prime', 'paint')
   GROUP BY e.data, e.w_id, e.code, e.color
), tot AS (
  SELECT data, sum(round(f_summ / t_time, 2) * t_time)::numeric(15,2) AS amount, sum(t_time) AS hours
    FROM grp GROUP BY data
)
SELECT w.w_id, t.data, 8 AS hours, round(8 * t.amount / t.hours * 1.2, 2) AS pay
  FROM tot t
  JOIN demo_worker w ON w.ord = 24
 WHERE pg_temp.rnd(concat_ws('|', 'absent', 24, t.data)) >= 0.06;

-- All entries with their status and input time. Older entries are accepted
-- ("ok", a few "да"), the last days' mostly still "no"; a few are hidden
-- ("ta"). The editor stamps the input date (midnight) on the day of work or
-- the morning after; team entries carry the time they were saved.
INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, "time",
                                vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
WITH allrows AS (
  SELECT data, smena, w_id, i_id, o_id, cena::double precision AS cena, kol_vo::numeric AS kol_vo,
         brak, color, hours, false AS stamped
    FROM demo_entry
  UNION ALL
  SELECT data, smena, w_id, i_id, 7779, (hours * rate)::double precision, 1, 0, color, hours, true
    FROM demo_team
  UNION ALL
  SELECT data, 1, w_id, 7780, 7780, pay::double precision, 1, 0, 7780, hours, false
    FROM demo_paintop
), marked AS (
  SELECT a.*, d.last_day - a.data AS age,
         pg_temp.rnd(concat_ws('|', 'ok',   a.w_id, a.data, a.smena, a.o_id, a.color)) AS r_ok,
         pg_temp.rnd(concat_ws('|', 'vvod', a.w_id, a.data, a.smena, a.o_id, a.color)) AS r_vvod,
         d.last_day
    FROM allrows a CROSS JOIN demo_day d
)
SELECT data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, hours,
       CASE WHEN stamped
            THEN date_trunc('second', least(data + time '15:10' + r_vvod * interval '80 minutes', last_day + localtime))
            ELSE least(data + CASE WHEN r_vvod < 0.7 THEN 0 ELSE 1 END, last_day)::timestamp
       END,
       CASE WHEN age >= 8 THEN CASE WHEN r_ok < 0.012 THEN 'ta' WHEN r_ok < 0.05 THEN 'да' ELSE 'ok' END
            WHEN age >= 3 THEN CASE WHEN r_ok < 0.02 THEN 'ta' WHEN r_ok < 0.06 THEN 'да'
                                    WHEN r_ok < 0.6 THEN 'ok' ELSE 'no' END
            ELSE CASE WHEN r_ok < 0.12 THEN 'ok' ELSE 'no' END
       END,
       0, 0, 0, 0, 0, 0
  FROM marked
 ORDER BY data, smena, w_id, o_id, color;

------------------------------------------------------------------------------
-- Hour records: maintenance work (7777, 7782, 7783) and average piecework
-- (7778). Rates are the kinds' hourly rates x2 on a day off and x1.2 at night.
------------------------------------------------------------------------------
CREATE TEMP TABLE demo_hours (
  id_p      integer,
  id_o      integer,
  id_nom    numeric(15,0),
  d_date    date,
  cnt       integer,
  i_holiday integer,
  i_night   integer
) ON COMMIT DROP;

-- Idle or repair hours of piece workers, booked to the group of the product
-- they made that day.
INSERT INTO demo_hours
SELECT r.w_id, r.x_kind, g.id_class_item, r.data, r.x_hours, 0,
       CASE WHEN r.smena = 3 THEN 1 ELSE 0 END
  FROM demo_roster r
  JOIN demo_entry e ON e.w_id = r.w_id AND e.data = r.data AND e.smena = r.smena AND e.seq = 1
  JOIN cmn_gds_and_srv.gds_and_srv g ON g.id = e.i_id
 WHERE r.x_kind IS NOT NULL;

-- The repair fitter and the handyman: weekdays on repair and cleaning, split
-- between groups; the fitter now and then at night or on a Sunday night call,
-- the handyman on some Saturdays.
INSERT INTO demo_hours
WITH days AS (
  SELECT d::date AS data, extract(isodow FROM d)::integer AS dow
    FROM demo_day, generate_series(first_day, last_day, interval '1 day') AS d
), groups AS (
  SELECT id, (row_number() OVER (ORDER BY ord) - 1)::integer AS idx, count(*) OVER ()::integer AS n
    FROM demo_group WHERE excl = 0
), plan AS (
  SELECT w.ord, w.w_id, d.data, d.dow,
         pg_temp.rnd(concat_ws('|', 'absent', w.ord, d.data)) AS r_abs,
         pg_temp.rnd(concat_ws('|', 'maint',  w.ord, d.data)) AS r
    FROM demo_worker w CROSS JOIN days d
   WHERE w.skill = 'maint'
), rec AS (
  -- fitter, weekdays
  SELECT w_id, data, 1 AS seq, 7783 AS id_o, CASE WHEN r < 0.45 AND r >= 0.15 THEN 4 ELSE 8 END AS cnt,
         0 AS hol, CASE WHEN r < 0.15 THEN 1 ELSE 0 END AS night
    FROM plan WHERE ord = 25 AND dow <= 5 AND r_abs >= 0.05
  UNION ALL
  SELECT w_id, data, 2, 7777, 4, 0, 0
    FROM plan WHERE ord = 25 AND dow <= 5 AND r_abs >= 0.05 AND r >= 0.15 AND r < 0.45
  UNION ALL
  -- fitter, Sunday night call
  SELECT w_id, data, 1, 7783, 4, 1, 1
    FROM plan WHERE ord = 25 AND dow = 7 AND r < 0.3
  UNION ALL
  -- handyman, weekdays
  SELECT w_id, data, 1, 7782, CASE WHEN r < 0.35 THEN 4 ELSE 8 END, 0, 0
    FROM plan WHERE ord = 26 AND dow <= 5 AND r_abs >= 0.05
  UNION ALL
  SELECT w_id, data, 2, 7777, 4, 0, 0
    FROM plan WHERE ord = 26 AND dow <= 5 AND r_abs >= 0.05 AND r < 0.35
  UNION ALL
  -- handyman, Saturdays
  SELECT w_id, data, 1, 7782, 6, 1, 0
    FROM plan WHERE ord = 26 AND dow = 6 AND r < 0.5
)
SELECT rec.w_id, rec.id_o, g.id, rec.data, rec.cnt, rec.hol, rec.night
  FROM rec
  JOIN groups g ON g.idx = floor(pg_temp.rnd(concat_ws('|', 'group', rec.w_id, rec.data, rec.seq)) * g.n)::integer;

INSERT INTO accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
SELECT h.id_nom, h.id_o, h.id_p, h.d_date,
       extract(month FROM h.d_date)::integer, extract(year FROM h.d_date)::integer, 1, h.cnt,
       round((n.price * CASE WHEN h.i_holiday = 1 THEN 2 ELSE 1 END
                      * CASE WHEN h.i_night = 1 THEN 1.2 ELSE 1 END)::numeric, 4),
       h.i_holiday, h.i_night
  FROM demo_hours h
  JOIN accounts_dep.norm n ON n.o_id = h.id_o
 ORDER BY h.d_date, h.id_p, h.id_o, h.id_nom, h.i_night;

-- Months before the current one are closed: their average-piecework records
-- carry the worker's average hourly earnings of that month, as the monthly
-- calculation writes them. The current month keeps the entered rate.
UPDATE accounts_dep.fatigue f
   SET price = coalesce((
         SELECT CASE WHEN coalesce(sum(s."time"), 0) = 0 THEN 0
                     ELSE (sum((s.kol_vo - s.brak)
                               * ((s.cena + s.cena * f.i_night * 0.2)::numeric
                                  * CASE WHEN f.i_holiday = 0 THEN 1 ELSE 2 END))
                           / sum(s."time"))::numeric(10,2) END
           FROM accounts_dep.smena s
          WHERE s.w_id = f.id_p
            AND s.data >= make_date(f.i_year, f.i_mnth, 1)
            AND s.data <  make_date(f.i_year, f.i_mnth, 1) + interval '1 month'), 0)
  FROM demo_day d
 WHERE f.id_o = 7778
   AND make_date(f.i_year, f.i_mnth, 1) < date_trunc('month', d.last_day);

------------------------------------------------------------------------------
-- Time-sheet rows, as the month rebuilds make them: a day column holds the sum
-- of the day's hours; days without hours stay empty.
--   piecework rows: per worker, shift, month (i_type 0) from the entries;
--   hour-record rows: per worker, kind, night flag, group, month (smena 0).
------------------------------------------------------------------------------
DO $$
DECLARE
  cols text;
  piece text;
  hrs text;
BEGIN
  SELECT string_agg(format('d%s', k), ', ' ORDER BY k),
         string_agg(format('sum(s."time") FILTER (WHERE extract(day FROM s.data) = %s)::smallint', k), ', ' ORDER BY k),
         string_agg(format('sum(f.cnt) FILTER (WHERE extract(day FROM f.d_date) = %s)::smallint', k), ', ' ORDER BY k)
    INTO cols, piece, hrs
    FROM generate_series(1, 31) AS k;

  EXECUTE format(
    'INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, %s)
     SELECT s.w_id, s.smena, extract(month FROM s.data), extract(year FROM s.data), %s
       FROM accounts_dep.smena s
      GROUP BY s.w_id, s.smena, extract(year FROM s.data), extract(month FROM s.data)
      ORDER BY extract(year FROM s.data), extract(month FROM s.data), s.smena, s.w_id',
    cols, piece);

  EXECUTE format(
    'INSERT INTO accounts_dep.h_tabel (w_id, i_type, i_night, id_nom, month, year, %s)
     SELECT f.id_p, f.id_o, f.i_night, f.id_nom, f.i_mnth, f.i_year, %s
       FROM accounts_dep.fatigue f
      GROUP BY f.id_p, f.id_o, f.i_night, f.id_nom, f.i_year, f.i_mnth
      ORDER BY f.i_year, f.i_mnth, f.id_p, f.id_o, f.i_night, f.id_nom',
    cols, hrs);
END $$;

COMMIT;
