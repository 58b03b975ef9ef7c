-- The indexed search answers exactly what the former search answered (the same cards in the
-- same order) on an account of a few thousand cards with shared collections, trashed cards
-- and other users' cards around it. The former procedure is kept here as it was: with the
-- caller's rights, every visible card's vector computed on the fly.

create function test.search_before(search_query text)
  returns setof public.bookmarks
  language plpgsql stable
  set search_path = ''
  as $$
declare
  wanted  text := pg_catalog.left(pg_catalog.btrim(coalesce(search_query, '')), 256);
  words   tsquery;
  pattern text;
begin
  if auth.uid() is null then
    raise exception 'Sign in to search' using errcode = '42501';
  end if;
  if wanted = '' then
    return;
  end if;

  words := private.search_tsquery(wanted);
  pattern := '%' || pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(
               wanted, '\', '\\'), '%', '\%'), '_', '\_') || '%';

  return query
    select b.*
      from public.bookmarks b
     where b.deleted_at is null
       and (private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text)
              @@ words
            or b.title ilike pattern
            or b.url ilike pattern
            or b.description ilike pattern)
     order by pg_catalog.ts_rank_cd(
                private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text),
                words) desc nulls last,
              b.created_at desc,
              b.id
     limit 100;
end
$$;

-- n words drawn with a skew (random()^2), so the first words of the list are common and the
-- last ones rare.
create function test.some_words(n int)
  returns text
  language sql volatile
  as $$
    select string_agg((array[
      'кофе', 'рецепт', 'город', 'музыка', 'погода', 'история', 'обзор', 'сервер', 'данных',
      'программирование', 'путешествие', 'книги', 'кошка', 'собаки', 'Москва', 'ламантин',
      'coffee', 'guide', 'python', 'linux', 'postgres', 'database', 'performance', 'review',
      'running', 'travel', 'kubernetes', 'axolotl', 'C++', 'e-mail', 'v2.1', 'don''t'
    ])[1 + floor(power(random(), 2) * 32)::int], ' ')
    from generate_series(1, greatest(n, 1))
  $$;

do $$
declare
  owners text[] := array['alice', 'bob', 'carol'];
  counts int[] := array[2500, 600, 400];
begin
  perform test.make_user('alice');
  perform test.make_user('bob');
  perform test.make_user('carol');
  perform test.act_admin();
  perform setseed(0.42);
  -- Alice owns "A" and shares it with Bob; Bob owns "B" and shares it with Alice; Carol's
  -- collection is shared with nobody.
  insert into public.collections (id, user_id, name) values
    (test.uid('A'), test.uid('alice'), 'A'),
    (test.uid('B'), test.uid('bob'), 'B'),
    (test.uid('C'), test.uid('carol'), 'C');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('A'), test.uid('bob'), 'viewer'),
    (test.uid('B'), test.uid('alice'), 'editor');
  for i in 1 .. 3 loop
    insert into public.bookmarks (user_id, collection_id, url, title, description, tags,
                                  full_text, created_at, deleted_at)
    select test.uid(owners[i]),
           case when random() < 0.3 then test.uid(upper(left(owners[i], 1))) end,
           'https://' || (array['habr.com', 'github.com', 'ru.wikipedia.org', 'example.org'])
             [1 + floor(random() * 4)::int] || '/' ||
             (array['wiki', 'post', 'ru/articles'])[1 + floor(random() * 3)::int] || '/' ||
             replace(test.some_words(2), ' ', '-') || '-' || g,
           initcap(test.some_words(2 + floor(random() * 5)::int)),
           case when random() < 0.8 then test.some_words(5 + floor(random() * 15)::int) end,
           array(select distinct (array['чтение', 'работа', 'dev', 'python', 'later'])
                   [1 + floor(random() * 5)::int]
                   from generate_series(1, floor(random() * 3)::int + 0 * g)),
           case when random() < 0.1 then test.some_words(100 + floor(random() * 200)::int) end,
           -- Blocks of ten share one time, as imports do, so the id decides among them.
           timestamptz '2026-01-01Z' - make_interval(mins => (g / 10) * 10),
           case when random() < 0.05 then now() end
      from generate_series(1, counts[i]) as g;
  end loop;
  analyze public.bookmarks;
  analyze private.card_search;
end
$$;

-- Dave has many cards that match the typed text only inside longer words (substring
-- matches): one in eleven of them, and the oldest 600. Finding the newest of the first
-- takes more than the first stretch of his newest cards; the second are too few among the
-- newest, so all of them are collected. Blocks of seven cards share a time, so stretches end
-- inside such blocks; every third block matches a third text as a whole.
do $$
begin
  perform test.make_user('dave');
  perform test.act_admin();
  insert into public.bookmarks (user_id, url, title, description, created_at)
  select test.uid('dave'), 'https://example.net/' || g, 'Карточка ' || g,
         case when g > 5400 then 'zzoldmarkzz ' else '' end
           || case when g % 11 = 0 then 'zzsparsemarkzz' else 'обычная' end
           || case when (g / 7) % 3 = 2 then ' zzblockmarkzz' else '' end,
         timestamptz '2026-01-01Z' - make_interval(mins => (g / 7) * 7)
    from generate_series(1, 6000) as g;
  analyze public.bookmarks;
end
$$;

-- A card edited, trashed, restored and moved after it was written is found by what it says now.
do $$
declare
  card uuid;
begin
  perform test.act_admin();
  select id into card from public.bookmarks
   where user_id = test.uid('alice') and deleted_at is null order by created_at, id limit 1;
  update public.bookmarks set title = 'Зефирка редкая' where id = card;
  update public.bookmarks set deleted_at = now() where id = card;
  update public.bookmarks set deleted_at = null where id = card;
  update public.bookmarks set collection_id = test.uid('A') where id = card;
  select id into card from public.bookmarks
   where user_id = test.uid('alice') and deleted_at is null order by created_at, id offset 1 limit 1;
  update public.bookmarks set deleted_at = now(), title = 'Зефирка в корзине' where id = card;
end
$$;

do $$
declare
  c record;
  now_found uuid[];
  before_found uuid[];
  capped int := 0;
begin
  for c in
    select * from (values
      ('alice', 'кофе'), ('alice', 'coffee'), ('alice', 'рецепт кофе'), ('alice', 'КОФЕ Рецепт'),
      ('alice', 'ламантин'), ('alice', 'axolotl'), ('alice', 'зефирка'), ('alice', 'программ'),
      ('alice', 'kuber'), ('alice', 'postgres performance'), ('alice', 'habr.com'),
      ('alice', 'wiki/'), ('alice', 'github.com/post'), ('alice', 'ru/articles'), ('alice', 'ерве'),
      ('alice', 'c++'), ('alice', 'e-mail'), ('alice', 'v2.1'), ('alice', 'don''t'),
      ('alice', 'путешествия'), ('alice', 'чтение'), ('alice', 'dev python'), ('alice', 'a'),
      ('alice', '-'), ('alice', '%'), ('alice', '_'), ('alice', '\'), ('alice', 'it''s & | !'),
      ('alice', '  '), ('alice', 'нетакогослова'),
      ('bob', 'кофе'), ('bob', 'guide'), ('bob', 'ламантин'), ('bob', 'habr'),
      ('carol', 'кофе'), ('carol', 'linux running'), ('carol', 'ru.wiki'),
      ('dave', 'sparsemark'), ('dave', 'oldmark'), ('dave', 'blockmark'),
      ('dave', 'example.net/59'))
      as v (who, query)
  loop
    perform test.act_as(c.who);
    now_found := array(select id from public.search_bookmarks(c.query));
    before_found := array(select id from test.search_before(c.query));
    perform test.eq(now_found, before_found,
                    c.who || ' searches ' || quote_literal(c.query));
    if cardinality(now_found) = 100 then
      capped := capped + 1;
    end if;
  end loop;
  -- The common words really had more matches than the answer holds, so ranking decided.
  perform test.ok(capped >= 8, 'searches that hit the limit of 100: ' || capped);
end
$$;

-- One-word queries are answered from the search postings when those settle the first 100.
-- Erin's account is made for that path: words sharing their first four characters
-- ("рецепт", "рецензия"; "программа", "прогноз"), many cards with the same rank (titles
-- that are only the word, blocks of cards created at the same time), words repeated in the
-- archived text, address slugs that make compound lexemes. Her collection "E" is shared
-- with Frank and Frank's "F" with her, so each also finds the other's cards.
create function test.erin_words(n int)
  returns text
  language sql volatile
  as $$
    select string_agg((array[
      'рецепт', 'рецепты', 'рецензия', 'программа', 'программист', 'прогноз', 'python',
      'pythonic', 'guide', 'guides', 'кофе', 'город', 'заметка', 'история', 'обзор', 'данные',
      'сервер', 'linux', 'review', 'travel', 'garden', 'вечер', 'утро', 'лес', 'река', 'море'
    ])[1 + floor(power(random(), 1.5) * 26)::int], ' ')
    from generate_series(1, greatest(n, 1))
  $$;

do $$
begin
  perform test.make_user('erin');
  perform test.make_user('frank');
  perform test.act_admin();
  perform setseed(0.17);
  insert into public.collections (id, user_id, name) values
    (test.uid('E'), test.uid('erin'), 'E'),
    (test.uid('F'), test.uid('frank'), 'F');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('E'), test.uid('frank'), 'viewer'),
    (test.uid('F'), test.uid('erin'), 'editor');
  insert into public.bookmarks (user_id, collection_id, url, title, description, tags,
                                full_text, created_at, deleted_at)
  select case when g <= 3000 then test.uid('erin') else test.uid('frank') end,
         case when g <= 3000 and random() < 0.25 then test.uid('E')
              when g > 3000 and random() < 0.4 then test.uid('F') end,
         'https://site.example/' || replace(test.erin_words(2), ' ', '-') || '-' || g,
         case when g % 7 = 0 then 'Рецепт'
              when g % 11 = 0 then 'Python'
              else initcap(test.erin_words(1 + floor(random() * 4)::int)) end,
         case when random() < 0.7 then test.erin_words(3 + floor(random() * 8)::int) end,
         array(select distinct (array['рецепты', 'программирование', 'python', 'guide', 'дом'])
                 [1 + floor(random() * 5)::int]
                 from generate_series(1, floor(random() * 3)::int + 0 * g)),
         case when random() < 0.15 then test.erin_words(40 + floor(random() * 120)::int) end,
         -- Blocks of twenty share one time, so ties of rank are decided by time and id.
         timestamptz '2026-02-01Z' - make_interval(mins => (g / 20) * 20),
         case when random() < 0.04 then now() end
    from generate_series(1, 3800) as g;
  analyze public.bookmarks;
end
$$;

-- Cards changed after they were written: found by what they say now, and only while live
-- and visible.
do $$
declare
  card uuid;
begin
  perform test.act_admin();
  -- A card rising to the top by its archived text, then trashed and restored.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and collection_id = test.uid('E')
   order by created_at, id limit 1;
  update public.bookmarks set full_text = repeat('рецепт python прогноз ', 40) where id = card;
  update public.bookmarks set deleted_at = now() where id = card;
  update public.bookmarks set deleted_at = null where id = card;
  -- A card whose words are all taken out of it.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and title = 'Рецепт'
   order by created_at desc, id limit 1;
  update public.bookmarks set title = 'Без названия', description = null, full_text = null,
                              tags = '{}', url = 'https://site.example/none' where id = card;
  -- A strong card trashed for good.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and title = 'Рецепт'
   order by created_at desc, id limit 1;
  update public.bookmarks set title = 'Рецепт рецепт рецепт', deleted_at = now() where id = card;
  -- A strong card moved out of the shared collection, another moved into it.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and collection_id = test.uid('E')
   order by created_at desc, id limit 1;
  update public.bookmarks set title = 'Рецепт рецепт python', collection_id = null where id = card;
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and collection_id is null
   order by created_at desc, id limit 1;
  update public.bookmarks set title = 'Рецепт python рецепт python', collection_id = test.uid('E')
   where id = card;
  -- A strong card deleted for good.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and title = 'Рецепт'
   order by created_at desc, id offset 3 limit 1;
  delete from public.bookmarks where id = card;
  -- A card dated anew (as an import may do): ties are then decided by the new time.
  select id into card from public.bookmarks
   where user_id = test.uid('erin') and deleted_at is null and title = 'Рецепт'
   order by created_at, id limit 1;
  update public.bookmarks set created_at = timestamptz '2026-03-01Z' where id = card;
  -- Words whose stem has three characters beginning several longer ones: "кофе" (коф) also
  -- finds кофейня, кофта and кофр, each under a four-character beginning of its own.
  insert into public.bookmarks (user_id, collection_id, url, title, description, created_at)
  select test.uid('erin'), case when g % 4 = 0 then test.uid('E') end,
         'https://site.example/coffee-' || g,
         (array['Кофейня', 'Кофта', 'Кофр', 'Кофейня у реки', 'Кофе'])[1 + g % 5],
         case when g % 3 = 0 then 'кофта кофр ' || test.erin_words(4) end,
         timestamptz '2026-01-15Z' - make_interval(mins => g)
    from generate_series(1, 160) as g;
  analyze public.bookmarks;
end
$$;

do $$
declare
  c record;
  now_found uuid[];
  before_found uuid[];
  settled uuid[];
  me uuid;
  shared uuid[];
  by_postings int := 0;
begin
  for c in
    select * from (values
      ('erin', 'рецепт'), ('erin', 'Рецепты'), ('erin', 'реце'), ('erin', 'рецен'),
      ('erin', 'прог'), ('erin', 'программ'), ('erin', 'прогноз'), ('erin', 'python'),
      ('erin', 'pyth'), ('erin', 'guides'), ('erin', 'сервер'), ('erin', 'кофе'),
      ('erin', 'рецепт python'), ('erin', 'site.example'), ('erin', 'кофта'),
      ('erin', 'рец'), ('erin', 'лес'), ('erin', 'море'), ('erin', 'дом'), ('frank', 'кофе'),
      ('frank', 'рецепт'), ('frank', 'python'), ('frank', 'реце'), ('frank', 'guide'),
      ('alice', 'coffee'), ('alice', 'performance'), ('alice', 'программирование'))
      as v (who, query)
  loop
    perform test.act_as(c.who);
    now_found := array(select id from public.search_bookmarks(c.query));
    before_found := array(select id from test.search_before(c.query));
    perform test.eq(now_found, before_found,
                    c.who || ' searches ' || quote_literal(c.query) || ' (postings)');
    -- Which of them the postings settled (asked directly, with the caller's visibility).
    perform test.act_admin();
    me := test.uid(c.who);
    shared := array(select cc.collection_id from public.collection_collaborators cc
                     where cc.user_id = me
                    union
                    select co.id from public.collections co where co.user_id = me);
    -- A query of several words is never settled there.
    settled := private.search_best_by_postings(
      (select min(t.lexeme) from unnest(to_tsvector('russian', c.query)) t),
      private.search_tsquery(c.query), me, shared);
    perform test.ok(settled is null or length(to_tsvector('russian', c.query)) = 1,
                    c.who || ' ' || quote_literal(c.query) || ' is one word');
    if settled is not null then
      by_postings := by_postings + 1;
      perform test.eq(settled, before_found, c.who || ' ' || quote_literal(c.query) || ' settled');
    end if;
  end loop;
  perform test.ok(by_postings >= 8, 'searches settled by the postings: ' || by_postings);
end
$$;

-- A stem of three characters is settled from the postings of its own beginning, which
-- gather the lexemes of several four-character beginnings.
do $$
declare
  me uuid;
begin
  perform test.act_admin();
  me := test.uid('erin');
  perform test.ok(
    private.search_best_by_postings('коф', private.search_tsquery('кофе'), me,
                                    array[test.uid('E'), test.uid('F')]) is not null,
    'the stem коф is settled by the postings');
  perform test.ok(
    exists (select 1 from private.card_search_postings p
             where p.user_id = me and p.prefix = 'коф'
               and (select count(distinct left(t.lexeme, 4)) from unnest(p.terms) t) >= 3),
    'a posting of коф holds lexemes of several longer beginnings');
  perform test.eq(
    (select count(*) from private.card_search_postings p where char_length(p.prefix) < 3),
    0::bigint, 'no postings of one or two characters');
end
$$;

-- The postings follow the cards: none for trashed cards, each card's bounds those of its
-- current vector, owner and collection.
do $$
begin
  perform test.act_admin();
  perform test.eq((select count(*) from private.card_search_postings p
                     join public.bookmarks b on b.id = p.bookmark_id
                    where b.deleted_at is not null), 0::bigint, 'no postings of trashed cards');
  perform test.eq(
    (select count(*) from (
       select p.bookmark_id, p.prefix, p.bound::float8, p.terms, p.user_id, p.collection_id,
              p.created_at
         from private.card_search_postings p
       except
       select s.bookmark_id, b.prefix, b.bound::real::float8, b.terms, s.user_id, s.collection_id,
              s.created_at
         from private.card_search s, private.card_search_posting_bounds(s.vector) b) x),
    0::bigint, 'postings are those of the current vectors');
  perform test.eq(
    (select count(*) from private.card_search s, private.card_search_posting_bounds(s.vector) b
      where not exists (select 1 from private.card_search_postings p
                         where p.bookmark_id = s.bookmark_id and p.prefix = b.prefix)),
    0::bigint, 'every bound has its posting');
end
$$;
