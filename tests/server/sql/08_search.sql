-- Full-text search: Russian and English word forms, ranking, partial words, and only the
-- caller's visible live cards.

do $$
begin
  perform test.make_user('alice');
  perform test.make_user('bob');
  perform test.make_user('carol');

  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('S'), test.uid('alice'), 'Shared');
  insert into public.collection_collaborators (collection_id, user_id, role)
  values (test.uid('S'), test.uid('bob'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url, title, description, tags,
                                full_text, deleted_at, created_at) values
    (test.uid('cats title'), test.uid('alice'), null, 'https://a.example/', 'Кошки и собаки',
     null, '{}', null, null, '2025-01-01Z'),
    (test.uid('cat in text'), test.uid('alice'), null, 'https://b.example/', 'Статья', null, '{}',
     'Длинная статья о том, как кошка ловит мышей по ночам.', null, '2025-01-03Z'),
    (test.uid('dog'), test.uid('alice'), null, 'https://c.example/', 'Заметка', 'Про собаку', '{}',
     null, null, '2025-01-02Z'),
    (test.uid('running'), test.uid('alice'), null, 'https://d.example/', 'Running fast', null,
     '{sport}', null, null, '2025-01-01Z'),
    (test.uid('runs'), test.uid('alice'), null, 'https://e.example/', 'Morning', null, '{}',
     'He runs every morning before work.', null, '2025-01-04Z'),
    (test.uid('trashed cat'), test.uid('alice'), null, 'https://f.example/', 'Кошка в корзине',
     null, '{}', null, now(), '2025-01-01Z'),
    (test.uid('repo'), test.uid('alice'), null, 'https://github.com/someone/repo', '', null, '{}',
     null, null, '2025-01-01Z'),
    (test.uid('shared food'), test.uid('alice'), test.uid('S'), 'https://g.example/',
     'Корм для кошек', null, '{}', null, null, '2024-12-01Z'),
    (test.uid('carol cat'), test.uid('carol'), null, 'https://h.example/', 'Кошка Кэрол', null,
     '{}', null, null, '2025-01-01Z');
end
$$;

do $$
declare
  c record;
  found text;
begin
  for c in
    select * from (values
      -- Word forms of either language; a title match ranks above one deep in the text.
      ('alice', 'кошка', 'cats title,cat in text'),
      ('alice', '  КОШКИ ', 'cats title,cat in text'),
      ('alice', 'собака', 'cats title,dog'),
      ('alice', 'running', 'running,runs'),
      ('alice', 'run morning', 'runs'),
      -- Tags count as words.
      ('alice', 'sport', 'running'),
      -- A word still being typed.
      ('alice', 'кош', 'cats title,shared food,cat in text'),
      ('alice', 'git', 'repo'),
      -- Pieces of words and addresses by plain substring.
      ('alice', 'ithub.com/some', 'repo'),
      ('alice', 'ОШК', 'cats title'),
      -- Shared live cards for members, nothing of other users.
      ('bob', 'корм', 'shared food'),
      ('bob', 'кошка', null),
      ('carol', 'корм', null),
      -- Text that means something to SQL or to the query syntax is just text.
      ('alice', '%', null),
      ('alice', '_', null),
      ('alice', 'it''s \ & | ! :*', null),
      ('alice', '   ', null)) as v (who, query, cards)
  loop
    perform test.act_as(c.who);
    select string_agg(n.name, ',' order by r.ordinality) into found
      from public.search_bookmarks(c.query) with ordinality as r
           join (select test.uid(x) as id, x as name
                   from unnest(array['cats title', 'cat in text', 'dog', 'running', 'runs',
                                     'trashed cat', 'repo', 'shared food', 'carol cat']) as x) as n
             on n.id = r.id;
    perform test.eq(found, c.cards, c.who || ' searches ' || quote_literal(c.query));
  end loop;

  perform test.act_anon();
  perform test.fails('select * from public.search_bookmarks(''кошка'')', '42501', 'anon searches');
end
$$;

-- Searching uses the word index rather than reading every card.
do $$
declare
  line text;
  plan text := '';
begin
  perform test.act_admin();
  perform set_config('enable_seqscan', 'off', true);
  for line in execute $q$explain select bookmark_id from private.card_search s
     where s.vector @@ private.search_tsquery('кошка')$q$
  loop
    plan := plan || line || ' ';
  end loop;
  perform test.ok(plan like '%card_search_%vector_idx%', 'word index in the plan: ' || plan);
end
$$;
