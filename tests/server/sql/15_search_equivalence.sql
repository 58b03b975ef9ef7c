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
-- takes more than the first span of his newest cards; the second are too few among the
-- newest, so all of them are collected.
do $$
begin
  perform test.make_user('dave');
  perform test.act_admin();
  insert into public.bookmarks (user_id, url, title, description, created_at)
  select test.uid('dave'), 'https://example.net/' || g, 'Карточка ' || g,
         case when g > 5400 then 'zzoldmarkzz ' else '' end
           || case when g % 11 = 0 then 'zzsparsemarkzz' else 'обычная' end,
         timestamptz '2026-01-01Z' - make_interval(mins => g)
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
      ('dave', 'sparsemark'), ('dave', 'oldmark'), ('dave', 'example.net/59'))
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
