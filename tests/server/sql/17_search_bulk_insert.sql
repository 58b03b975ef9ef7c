-- Cards written by one statement are indexed for search exactly as cards written one by one,
-- and as the per-card postings were worked out before they were computed per statement: the
-- same search rows, the same postings, the same search results in the same order. Also after
-- the upserts, edits, trash and moves that follow, and nothing left once the cards are gone.

-- The postings of a vector as they were worked out card by card, kept here as they were.
create function test.posting_bounds_before(vector tsvector)
  returns table (prefix text, bound float8, terms tsvector)
  language sql immutable
  set search_path = ''
  as $$
    select l.prefix, pg_catalog.sum(l.score),
           pg_catalog.string_agg(l.term, ' ')::pg_catalog.tsvector
      from (select k.prefix, t.score, t.term
              from (select t.lexeme,
                           coalesce((select pg_catalog.sum(case w when 'A' then 1.0::float8
                                                                  when 'B' then 0.4::float8
                                                                  when 'C' then 0.2::float8
                                                                  else 0.1::float8 end)
                                       from pg_catalog.unnest(t.weights) as w), 0.1::float8) as score,
                           '''' || pg_catalog.replace(pg_catalog.replace(t.lexeme, '\', '\\'), '''', '''''')
                             || '''' || coalesce(':' || (select pg_catalog.string_agg(p.pos::text || p.w, ',' order by p.i)
                                                       from rows from (pg_catalog.unnest(t.positions),
                                                                       pg_catalog.unnest(t.weights))
                                                              with ordinality as p (pos, w, i)), '') as term
                      from pg_catalog.unnest(vector) as t
                     where pg_catalog.char_length(t.lexeme) >= 3) as t
                   cross join lateral
                     (values (pg_catalog.left(t.lexeme, 3) collate pg_catalog."C"),
                             (case when pg_catalog.char_length(t.lexeme) >= 4
                                   then pg_catalog.left(t.lexeme, 4) collate pg_catalog."C" end))
                       as k (prefix)
             where k.prefix is not null) as l
     group by l.prefix
    having pg_catalog.sum(l.score) > case when pg_catalog.char_length(l.prefix) = 3 then 0.45 else 0.25 end
  $$;

create function test.bulk_words(n int)
  returns text
  language sql volatile
  as $$
    select string_agg((array[
      'кофе', 'рецепт', 'рецепты', 'рецензия', 'город', 'погода', 'программа', 'прогноз',
      'кофейня', 'кофта', 'путешествие', 'ламантин', 'coffee', 'guide', 'python', 'pythonic',
      'postgres', 'performance', 'running', 'travel', 'don''t', 'it''s', 'C:\temp', 'C++',
      'e-mail', 'v2.1', 'ёжик', 'Ёлка'
    ])[1 + floor(power(random(), 1.5) * 28)::int], ' ')
    from generate_series(1, greatest(n, 1))
  $$;

-- The cards, made once, so that both ways write the same ids and values. Gina's collection
-- "G" is shared with Hank. A few cards exist before with other words (the statement updates
-- them), a few are written already trashed, a tenth have an archived text; one text is long
-- enough that its positions run out and a word repeats past what a vector keeps.
do $$
begin
  perform test.make_user('gina');
  perform test.make_user('hank');
  perform test.act_admin();
  perform setseed(0.61);
  insert into public.collections (id, user_id, name) values (test.uid('G'), test.uid('gina'), 'G');
  insert into public.collection_collaborators (collection_id, user_id, role)
  values (test.uid('G'), test.uid('hank'), 'viewer');
  create table test.bulk_cards as
  select g as n, gen_random_uuid() as id,
         case when random() < 0.3 then test.uid('G') end as collection_id,
         'https://' || (array['habr.com', 'site.example', 'ru.wikipedia.org'])[1 + floor(random() * 3)::int]
           || '/' || replace(test.bulk_words(2), ' ', '-') || '-' || g as url,
         case when g % 13 = 0 then '' else initcap(test.bulk_words(1 + floor(random() * 5)::int)) end as title,
         case when random() < 0.7 then test.bulk_words(3 + floor(random() * 12)::int) end as description,
         array(select distinct (array['чтение', 'работа', 'dev', 'python', 'кофе'])[1 + floor(random() * 5)::int]
                 from generate_series(1, floor(random() * 3)::int + 0 * g)) as tags,
         case when g = 7 then repeat('рецепт кофе ', 9000) || test.bulk_words(50)
              when random() < 0.1 then test.bulk_words(60 + floor(random() * 240)::int) end as full_text,
         -- Blocks of ten share one time, as imports do.
         timestamptz '2026-03-01Z' - make_interval(mins => (g / 10) * 10) as created_at,
         case when random() < 0.04 then timestamptz '2026-03-02Z' end as deleted_at,
         g % 17 = 0 as written_before
    from generate_series(1, 1500) as g;
  grant select on test.bulk_cards to authenticated;
end
$$;

create table test.bulk_search_rows (way text, bookmark_id uuid, user_id uuid, collection_id uuid,
                                    created_at timestamptz, vector tsvector);
create table test.bulk_postings (way text, bookmark_id uuid, user_id uuid, collection_id uuid,
                                 created_at timestamptz, prefix text, bound real, terms tsvector);
create table test.bulk_found (way text, who text, query text, found uuid[]);

do $$
declare
  way text;
  q record;
  c record;
  found uuid[];
begin
  foreach way in array array['one statement', 'card by card'] loop
    -- Gina writes the cards as the application does, under her own rights.
    perform test.act_as('gina');
    insert into public.bookmarks (id, user_id, collection_id, url, title, created_at)
    select b.id, test.uid('gina'), b.collection_id, 'https://old.example/' || b.n,
           'Старый заголовок погода', b.created_at
      from test.bulk_cards b where b.written_before;
    if way = 'one statement' then
      insert into public.bookmarks as t (id, user_id, collection_id, url, title, description, tags,
                                         full_text, created_at, deleted_at)
      select b.id, test.uid('gina'), b.collection_id, b.url, b.title, b.description, b.tags,
             b.full_text, b.created_at, b.deleted_at
        from test.bulk_cards b
      on conflict (id) do update
        set url = excluded.url, title = excluded.title, description = excluded.description,
            tags = excluded.tags, full_text = excluded.full_text;
    else
      for c in select * from test.bulk_cards order by n loop
        insert into public.bookmarks as t (id, user_id, collection_id, url, title, description, tags,
                                           full_text, created_at, deleted_at)
        values (c.id, test.uid('gina'), c.collection_id, c.url, c.title, c.description, c.tags,
                c.full_text, c.created_at, c.deleted_at)
        on conflict (id) do update
          set url = excluded.url, title = excluded.title, description = excluded.description,
              tags = excluded.tags, full_text = excluded.full_text;
      end loop;
    end if;
    -- Edits after writing, by one statement each.
    update public.bookmarks set title = title || ' Ламантин кофе'
     where id in (select id from test.bulk_cards where n % 23 = 0);
    update public.bookmarks set deleted_at = now()
     where id in (select id from test.bulk_cards where n % 29 = 0);
    update public.bookmarks set deleted_at = null
     where id in (select id from test.bulk_cards where n % 58 = 0);
    update public.bookmarks set collection_id = case when collection_id is null then test.uid('G') end
     where id in (select id from test.bulk_cards where n % 31 = 0);
    update public.bookmarks set created_at = timestamptz '2026-04-01Z'
     where id in (select id from test.bulk_cards where n % 37 = 0);

    perform test.act_admin();
    insert into test.bulk_search_rows
    select way, s.bookmark_id, s.user_id, s.collection_id, s.created_at, s.vector
      from private.card_search s where s.user_id = test.uid('gina');
    insert into test.bulk_postings
    select way, p.bookmark_id, p.user_id, p.collection_id, p.created_at, p.prefix, p.bound, p.terms
      from private.card_search_postings p where p.user_id = test.uid('gina');

    for q in
      select * from (values
        ('gina', 'кофе'), ('gina', 'рецепт'), ('gina', 'рецепт кофе'), ('gina', 'рец'),
        ('gina', 'прог'), ('gina', 'python'), ('gina', 'pyth'), ('gina', 'postgres performance'),
        ('gina', 'coffee guide'), ('gina', 'ламантин'), ('gina', 'погода'), ('gina', 'ёжик'),
        ('gina', 'елка'), ('gina', 'don''t'), ('gina', 'c++'), ('gina', 'C:\temp'),
        ('gina', 'v2.1'), ('gina', 'habr.com'), ('gina', 'site.example/кофе'), ('gina', 'чтение'),
        ('gina', 'old.example'), ('hank', 'кофе'), ('hank', 'рецепт'), ('hank', 'travel'))
        as v (who, query)
    loop
      perform test.act_as(q.who);
      found := array(select id from public.search_bookmarks(q.query));
      perform test.act_admin();
      insert into test.bulk_found values (way, q.who, q.query, found);
    end loop;

    -- What the search holds is what the cards say now, with the postings worked out as before.
    perform test.eq(
      (select count(*) from (
         select s.bookmark_id, s.user_id, s.collection_id, s.created_at, s.vector
           from private.card_search s where s.user_id = test.uid('gina')
         except
         select b.id, b.user_id, b.collection_id, b.created_at,
                private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text)
           from public.bookmarks b where b.user_id = test.uid('gina') and b.deleted_at is null) x)
      + (select abs(count(*) - (select count(*) from public.bookmarks b
                                 where b.user_id = test.uid('gina') and b.deleted_at is null))
           from private.card_search s where s.user_id = test.uid('gina')),
      0::bigint, way || ': search rows are those of the live cards');
    perform test.eq(
      (select count(*) from (
         (select p.bookmark_id, p.prefix, p.bound, p.terms, p.user_id, p.collection_id, p.created_at
            from private.card_search_postings p where p.user_id = test.uid('gina')
          except
          select s.bookmark_id, b.prefix, b.bound::real, b.terms, s.user_id, s.collection_id, s.created_at
            from private.card_search s, test.posting_bounds_before(s.vector) b
           where s.user_id = test.uid('gina'))
         union all
         (select s.bookmark_id, b.prefix, b.bound::real, b.terms, s.user_id, s.collection_id, s.created_at
            from private.card_search s, test.posting_bounds_before(s.vector) b
           where s.user_id = test.uid('gina')
          except
          select p.bookmark_id, p.prefix, p.bound, p.terms, p.user_id, p.collection_id, p.created_at
            from private.card_search_postings p where p.user_id = test.uid('gina'))) x),
      0::bigint, way || ': postings are those worked out card by card before');

    -- Gone with the cards.
    delete from public.bookmarks where id in (select id from test.bulk_cards);
    perform test.eq(
      (select count(*) from private.card_search_postings p
        where p.bookmark_id in (select id from test.bulk_cards))
      + (select count(*) from private.card_search s
          where s.bookmark_id in (select id from test.bulk_cards)),
      0::bigint, way || ': nothing indexed is left of deleted cards');
  end loop;
end
$$;

-- Both ways stored the same and answer the same, in the same order.
do $$
declare
  q record;
  ranked int := 0;
begin
  perform test.act_admin();
  perform test.eq(
    (select count(*) from (
       (select bookmark_id, user_id, collection_id, created_at, vector from test.bulk_search_rows
         where way = 'one statement'
        except
        select bookmark_id, user_id, collection_id, created_at, vector from test.bulk_search_rows
         where way = 'card by card')
       union all
       (select bookmark_id, user_id, collection_id, created_at, vector from test.bulk_search_rows
         where way = 'card by card'
        except
        select bookmark_id, user_id, collection_id, created_at, vector from test.bulk_search_rows
         where way = 'one statement')) x),
    0::bigint, 'the same search rows');
  perform test.eq(
    (select count(*) from (
       (select bookmark_id, user_id, collection_id, created_at, prefix, bound, terms
          from test.bulk_postings where way = 'one statement'
        except
        select bookmark_id, user_id, collection_id, created_at, prefix, bound, terms
          from test.bulk_postings where way = 'card by card')
       union all
       (select bookmark_id, user_id, collection_id, created_at, prefix, bound, terms
          from test.bulk_postings where way = 'card by card'
        except
        select bookmark_id, user_id, collection_id, created_at, prefix, bound, terms
          from test.bulk_postings where way = 'one statement')) x),
    0::bigint, 'the same postings');
  perform test.ok((select count(*) from test.bulk_postings where way = 'one statement') > 10000,
                  'many postings were compared');
  for q in
    select a.who, a.query, a.found as bulk, b.found as single
      from test.bulk_found a
      join test.bulk_found b on b.who = a.who and b.query = a.query and b.way = 'card by card'
     where a.way = 'one statement'
  loop
    perform test.eq(q.bulk, q.single, q.who || ' searches ' || quote_literal(q.query));
    if cardinality(q.bulk) >= 20 then
      ranked := ranked + 1;
    end if;
  end loop;
  perform test.eq((select count(*) from test.bulk_found), 48::bigint, 'every search was run both ways');
  perform test.ok(ranked >= 8, 'searches with many results, so that ranking decided: ' || ranked);
end
$$;
