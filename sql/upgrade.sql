-- Brings an existing enterprise database up to what the program needs, without touching its rows:
-- the database settings (JIT off, day-first dates), the staging columns, the time-sheet key and the
-- indexes, the reserved rows that are missing, the sequences above the reserved ids.
--
--   psql -1 -v ON_ERROR_STOP=1 -f upgrade.sql <database>      (as the owner of the tables)
--   tabel --upgrade-db <database> <server>                      (the same script, then month_close.sql)
--
-- It lists what it added; a second run adds nothing. Where existing rows would break a key it adds
-- (two time-sheet rows for one worker, month, shift and kind; two operation kinds of one name; ...)
-- it stops before changing anything and lists those rows.

SET client_min_messages = warning;
CREATE TEMP TABLE IF NOT EXISTS tabel_upgrade_report (n serial, what text NOT NULL);
TRUNCATE tabel_upgrade_report;

DO $upgrade$
DECLARE
  bad     text;
  n       bigint;
  seq     text;
  last    bigint;
  ix      record;
BEGIN
  ------------------------------------------------------------------------------------------------
  -- 1. Rows that break a key about to be added. Nothing has been changed yet.
  ------------------------------------------------------------------------------------------------
  IF to_regclass('accounts_dep.h_tabel_key') IS NULL THEN
    SELECT string_agg(format('работник %s, месяц %s.%s, смена %s, вид %s, ночь %s, группа %s: строки id %s',
                             w_id, month, year, smena, i_type, i_night, coalesce(id_nom::text, '-'), ids), E'\n')
      INTO bad
      FROM (SELECT w_id, month, year, smena, i_type, i_night, id_nom, string_agg(id::text, ', ' ORDER BY id) AS ids
              FROM accounts_dep.h_tabel
             GROUP BY w_id, month, year, smena, i_type, i_night, id_nom
            HAVING count(*) > 1
             ORDER BY year, month, w_id, smena, i_type, i_night, id_nom LIMIT 50) d;
    IF bad IS NOT NULL THEN
      RAISE EXCEPTION USING ERRCODE = 'TB002',
        MESSAGE = 'Строки табеля повторяются (один работник, месяц, смена и вид): ключ табеля не добавлен, база не изменена. '
                  'Оставьте по одной строке (или перестройте эти месяцы) и повторите.' || E'\n' || bad;
    END IF;
  END IF;

  IF to_regclass('accounts_dep.vid_oper_vid_upper') IS NULL THEN
    SELECT string_agg(format('«%s»: id %s', name, ids), E'\n')
      INTO bad
      FROM (SELECT min(vid) AS name, string_agg(id::text, ', ' ORDER BY id) AS ids
              FROM accounts_dep.vid_oper GROUP BY upper(vid) HAVING count(*) > 1 ORDER BY 1) d;
    IF bad IS NOT NULL THEN
      RAISE EXCEPTION USING ERRCODE = 'TB002',
        MESSAGE = 'Виды операций повторяются без учёта регистра: ключ видов операций не добавлен, база не изменена. '
                  'Объедините эти виды и повторите.' || E'\n' || bad;
    END IF;
  END IF;

  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'oper_triple'
                    AND conrelid = 'accounts_dep.oper'::regclass) THEN
    SELECT string_agg(format('вид %s, %s, изделие %s: операции id %s', vid, naimen, i_id, ids), E'\n')
      INTO bad
      FROM (SELECT vid, naimen, i_id, string_agg(id::text, ', ' ORDER BY id) AS ids
              FROM accounts_dep.oper GROUP BY vid, naimen, i_id HAVING count(*) > 1 ORDER BY 3, 1, 2) d;
    IF bad IS NOT NULL THEN
      RAISE EXCEPTION USING ERRCODE = 'TB002',
        MESSAGE = 'Операции повторяются (один вид и вид продукции у одного изделия): ключ операций не добавлен, база не изменена. '
                  'Объедините эти операции и повторите.' || E'\n' || bad;
    END IF;
  END IF;

  IF to_regclass('accounts_dep.ver_one_row') IS NULL THEN
    SELECT count(*) INTO n FROM accounts_dep.ver;
    IF n > 1 THEN
      RAISE EXCEPTION USING ERRCODE = 'TB002',
        MESSAGE = format('В таблице accounts_dep.ver %s строк(и): ключ одной строки не добавлен, база не изменена. Оставьте одну строку и повторите.', n);
    END IF;
  END IF;

  ------------------------------------------------------------------------------------------------
  -- 2. Database settings: day-first quoted dates, no JIT (for new sessions).
  ------------------------------------------------------------------------------------------------
  IF NOT EXISTS (SELECT 1 FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase
                  WHERE d.datname = current_database() AND s.setrole = 0
                    AND EXISTS (SELECT 1 FROM unnest(s.setconfig) c WHERE lower(c) = 'jit=off')) THEN
    EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
    INSERT INTO tabel_upgrade_report (what) VALUES ('настройка базы: jit = off');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase
                  WHERE d.datname = current_database() AND s.setrole = 0
                    AND EXISTS (SELECT 1 FROM unnest(s.setconfig) c WHERE lower(replace(c, ' ', '')) = 'datestyle=iso,dmy')) THEN
    EXECUTE format('ALTER DATABASE %I SET datestyle = %L', current_database(), 'ISO, DMY');
    INSERT INTO tabel_upgrade_report (what) VALUES ('настройка базы: datestyle = ISO, DMY');
  END IF;

  ------------------------------------------------------------------------------------------------
  -- 3. Columns: the staging rows belong to the client that made them.
  ------------------------------------------------------------------------------------------------
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = 'accounts_dep' AND table_name = 'person_temp' AND column_name = 's_owner') THEN
    ALTER TABLE accounts_dep.person_temp ADD COLUMN s_owner varchar(64);
    INSERT INTO tabel_upgrade_report (what) VALUES ('столбец accounts_dep.person_temp.s_owner');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = 'accounts_dep' AND table_name = 'painting_temp' AND column_name = 's_owner') THEN
    ALTER TABLE accounts_dep.painting_temp ADD COLUMN s_owner varchar(64);
    INSERT INTO tabel_upgrade_report (what) VALUES ('столбец accounts_dep.painting_temp.s_owner');
  END IF;

  ------------------------------------------------------------------------------------------------
  -- 4. Keys and indexes.
  ------------------------------------------------------------------------------------------------
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'oper_triple'
                    AND conrelid = 'accounts_dep.oper'::regclass) THEN
    ALTER TABLE accounts_dep.oper ADD CONSTRAINT oper_triple UNIQUE (vid, naimen, i_id);
    INSERT INTO tabel_upgrade_report (what) VALUES ('ключ accounts_dep.oper (vid, naimen, i_id)');
  END IF;

  FOR ix IN
    SELECT * FROM (VALUES
      ('cmn_classifier', 'item_level_caption', 'CREATE INDEX item_level_caption ON cmn_classifier.item (id_level, s_caption)'),
      ('cmn_gds_and_srv', 'gds_and_srv_class_item', 'CREATE INDEX gds_and_srv_class_item ON cmn_gds_and_srv.gds_and_srv (id_class_item)'),
      ('accounts_dep', 'vid_oper_vid_upper', 'CREATE UNIQUE INDEX vid_oper_vid_upper ON accounts_dep.vid_oper (upper(vid))'),
      ('accounts_dep', 'oper_i_id', 'CREATE INDEX oper_i_id ON accounts_dep.oper (i_id)'),
      ('accounts_dep', 'norm_o_id', 'CREATE INDEX norm_o_id ON accounts_dep.norm (o_id, norma)'),
      ('accounts_dep', 'smena_data_smena', 'CREATE INDEX smena_data_smena ON accounts_dep.smena (data, smena)'),
      ('accounts_dep', 'smena_w_id_num_data', 'CREATE INDEX smena_w_id_num_data ON accounts_dep.smena (((w_id)::numeric), data)'),
      ('accounts_dep', 'smena_w_id_data', 'CREATE INDEX smena_w_id_data ON accounts_dep.smena (w_id, data)'),
      ('accounts_dep', 'smena_i_id', 'CREATE INDEX smena_i_id ON accounts_dep.smena (i_id)'),
      ('accounts_dep', 'h_tabel_key', 'CREATE UNIQUE INDEX h_tabel_key ON accounts_dep.h_tabel (year, month, w_id, smena, i_type, i_night, id_nom) NULLS NOT DISTINCT'),
      ('accounts_dep', 'fatigue_id_p_d_date', 'CREATE INDEX fatigue_id_p_d_date ON accounts_dep.fatigue (id_p, d_date) INCLUDE (id_o, i_night, id_nom, cnt, price)'),
      ('accounts_dep', 'fatigue_id_nom_d_date', 'CREATE INDEX fatigue_id_nom_d_date ON accounts_dep.fatigue (id_nom, d_date)'),
      ('accounts_dep', 'fatigue_d_date', 'CREATE INDEX fatigue_d_date ON accounts_dep.fatigue (d_date)'),
      ('accounts_dep', 'fatigue_month', 'CREATE INDEX fatigue_month ON accounts_dep.fatigue (i_year, i_mnth, id_o)'),
      ('accounts_dep', 'person_temp_id_smena', 'CREATE INDEX person_temp_id_smena ON accounts_dep.person_temp (id_smena)'),
      ('accounts_dep', 'painting_temp_id_p', 'CREATE INDEX painting_temp_id_p ON accounts_dep.painting_temp (id_p)'),
      ('accounts_dep', 'ver_one_row', 'CREATE UNIQUE INDEX ver_one_row ON accounts_dep.ver ((true))')
    ) AS i(nsp, name, def)
  LOOP
    IF to_regclass(ix.nsp || '.' || ix.name) IS NULL THEN
      EXECUTE ix.def;
      INSERT INTO tabel_upgrade_report (what) VALUES (format('индекс %s.%s', ix.nsp, ix.name));
    END IF;
  END LOOP;

  -- the journal's join by the person's code; an ERP whose codes are not all numbers cannot have it
  IF to_regclass('cmn_contractor.person_s_code_id') IS NULL THEN
    SELECT count(*) INTO n FROM cmn_contractor.person WHERE s_code !~ '^-?[0-9]{1,15}$';
    IF n = 0 THEN
      CREATE INDEX person_s_code_id ON cmn_contractor.person ((s_code::t_id));
      INSERT INTO tabel_upgrade_report (what) VALUES ('индекс cmn_contractor.person_s_code_id');
    ELSE
      INSERT INTO tabel_upgrade_report (what)
      VALUES (format('индекс cmn_contractor.person_s_code_id НЕ добавлен: коды %s человек не числа', n));
    END IF;
  END IF;

  ------------------------------------------------------------------------------------------------
  -- 5. Reserved rows: the classifier's root and service group, the pseudo kinds, products,
  --    operations and hourly norms, the settings row. Existing rows are left as they are.
  ------------------------------------------------------------------------------------------------
  INSERT INTO cmn_classifier.item (id, id_classifier, id_level, id_parent, s_code, s_caption, b_excluded)
  SELECT v.* FROM (VALUES (1::numeric, 1::numeric, 1, NULL::numeric, '1', 'Номенклатурные группы', 0),
                          (2, 1, 2, 1, '2', 'Служебные', 1)) v(id, c, l, p, code, caption, ex)
   WHERE NOT EXISTS (SELECT 1 FROM cmn_classifier.item i WHERE i.id = v.id)
  ON CONFLICT DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN INSERT INTO tabel_upgrade_report (what) VALUES (format('служебные строки cmn_classifier.item: %s', n)); END IF;

  INSERT INTO accounts_dep.vid_oper (id, vid)
  SELECT v.* FROM (VALUES (7777, 'Хоз. работы'), (7778, 'Среднесдельная'), (7779, 'Подсобный рабочий (бригада)'),
                          (7780, 'Оператор покраски'), (7781, 'Подсобный рабочий'), (7782, 'Хоз. работы 2'),
                          (7783, 'Хоз. работы 3'), (7784, 'Навеска')) v(id, vid)
   WHERE NOT EXISTS (SELECT 1 FROM accounts_dep.vid_oper o WHERE o.id = v.id)
  ON CONFLICT DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN INSERT INTO tabel_upgrade_report (what) VALUES (format('служебные виды операций: %s', n)); END IF;

  INSERT INTO cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa, id_class_item)
  SELECT v.id, v.caption, '', 6, 0, 2
    FROM (VALUES (7777::numeric, 'Хоз. работы'), (7778, 'Среднесдельная'), (7780, 'Оператор покраски'),
                 (7781, 'Подсобный рабочий'), (7782, 'Хоз. работы 2'), (7783, 'Хоз. работы 3'), (7784, 'Навеска')) v(id, caption)
   WHERE NOT EXISTS (SELECT 1 FROM cmn_gds_and_srv.gds_and_srv g WHERE g.id = v.id)
  ON CONFLICT DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN INSERT INTO tabel_upgrade_report (what) VALUES (format('служебные изделия: %s', n)); END IF;

  INSERT INTO accounts_dep.oper (id, vid, naimen, i_id, cena_new)
  SELECT v.id, v.vid, 0, v.i_id, 0
    FROM (VALUES (7777, 7777, 7777), (7778, 7778, 7778), (7779, 7779, 7781), (7780, 7780, 7780),
                 (7781, 7781, 7781), (7782, 7782, 7782), (7783, 7783, 7783), (7784, 7784, 7784)) v(id, vid, i_id)
   WHERE NOT EXISTS (SELECT 1 FROM accounts_dep.oper o WHERE o.id = v.id)
     AND EXISTS (SELECT 1 FROM accounts_dep.vid_oper k WHERE k.id = v.vid)
  ON CONFLICT DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN INSERT INTO tabel_upgrade_report (what) VALUES (format('служебные операции: %s', n)); END IF;

  INSERT INTO accounts_dep.norm (id, o_id, norma, price, prize)
  SELECT v.id, v.id, 1, 0, 0
    FROM (VALUES (7777), (7778), (7782), (7783)) v(id)
   WHERE NOT EXISTS (SELECT 1 FROM accounts_dep.norm m WHERE m.o_id = v.id)
     AND EXISTS (SELECT 1 FROM accounts_dep.oper o WHERE o.id = v.id)
  ON CONFLICT DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n > 0 THEN INSERT INTO tabel_upgrade_report (what) VALUES (format('нормы часовых ставок: %s', n)); END IF;

  IF NOT EXISTS (SELECT 1 FROM accounts_dep.ver) THEN
    INSERT INTO accounts_dep.ver (d, t, delim) VALUES (0, 0, '.');
    INSERT INTO tabel_upgrade_report (what) VALUES ('строка настроек accounts_dep.ver');
  END IF;

  ------------------------------------------------------------------------------------------------
  -- 6. New ids above the reserved ones (7777..7784).
  ------------------------------------------------------------------------------------------------
  FOREACH seq IN ARRAY ARRAY['cmn_classifier.item', 'cmn_gds_and_srv.gds_and_srv', 'accounts_dep.vid_oper', 'accounts_dep.oper', 'accounts_dep.norm'] LOOP
    IF pg_get_serial_sequence(seq, 'id') IS NOT NULL THEN
      EXECUTE format('SELECT coalesce(last_value, 0) FROM %s', pg_get_serial_sequence(seq, 'id')) INTO last;
      IF last < 9999 THEN
        -- never below an id already taken
        EXECUTE format('SELECT greatest(10000, coalesce(max(id), 0) + 1) FROM %s', seq) INTO last;
        PERFORM setval(pg_get_serial_sequence(seq, 'id'), last, false);
        INSERT INTO tabel_upgrade_report (what) VALUES (format('новые номера %s начинаются с %s', seq, last));
      END IF;
    END IF;
  END LOOP;
END
$upgrade$;

SELECT what AS "Добавлено" FROM tabel_upgrade_report ORDER BY n;
