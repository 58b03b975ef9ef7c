-- Every list the client reads can be served from indexes under the read policies: planned
-- as a signed-in user (the policies apply), no list is left with a scan of the whole table.
-- Sequential scans are priced out, so a plan that still holds one has no index path at all,
-- as a policy testing membership row by row (a hashed subplan) had; and every index scan
-- must have a condition, since walking a whole index reads the whole table too (walking the
-- primary key in the order asked for reads every user's rows until the chunk is full).
--
-- Ordered pages of cards are planned in the shape tavrin-server sends them (its keys-first
-- read): the page's keys read once per side of the read rule (one permissive policy each),
-- merged in order. page_keys builds that statement from the policies themselves.

create function pg_temp.page_keys(tab text, cond text, orders text[], directions text[],
                                  page_limit int, page_offset int)
  returns text
  language plpgsql
  as $$
declare
  sides text[] := array(
    select p.qual from pg_catalog.pg_policies p
     where p.schemaname = 'public' and p.tablename = tab and p.cmd in ('SELECT', 'ALL')
       and p.permissive = 'PERMISSIVE' and p.roles && array['authenticated', 'public']::name[]
     order by p.policyname);
  columns text := 't.id as pgrst_key';
  ordered text := '';
  merged text := '';
  arms text := '';
  before text := '';
  side text;
begin
  for i in 1 .. array_length(orders, 1) loop
    columns := columns || ', t.' || orders[i] || ' as pgrst_o' || i;
    ordered := ordered || case when i > 1 then ', ' else '' end || 't.' || orders[i] || ' '
               || directions[i];
    merged := merged || case when i > 1 then ', ' else '' end || 'pgrst_o' || i || ' '
              || directions[i];
  end loop;
  if coalesce(array_length(sides, 1), 0) < 2 then
    return 'select t.id from public.' || tab || ' t where ' || cond || ' order by ' || ordered
           || ' limit ' || page_limit || ' offset ' || page_offset;
  end if;
  foreach side in array sides loop
    arms := arms || case when arms <> '' then ' union all ' else '' end
            || '(select ' || columns || ' from (select * from public.' || tab || ' as ' || tab
            || ' where (' || side || ')' || before || ') as t where ' || cond || ' order by '
            || ordered || ' limit ' || (page_limit + page_offset) || ')';
    before := before || ' and not coalesce((' || side || '), false)';
  end loop;
  return 'select pgrst_key from (' || arms || ') as sides order by ' || merged
         || ' limit ' || page_limit || ' offset ' || page_offset;
end
$$;

do $$
begin
  -- Alice among nine others of the same size, as on a real server, where her rows are a
  -- small part of every table.
  perform test.make_user(who)
     from unnest(array['alice', 'bob', 'carol', 'dave', 'erin', 'frank', 'grace', 'heidi', 'ivan',
                       'judy']) as who;
  perform test.act_admin();
  insert into public.collections (id, user_id, name) values
    (test.uid('A'), test.uid('alice'), 'A'),
    (test.uid('B'), test.uid('bob'), 'B');
  insert into public.collection_collaborators (collection_id, user_id, role)
  values (test.uid('B'), test.uid('alice'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url, title, tags, type, is_favorite,
                                created_at, deleted_at, remind_at)
  select md5(test.uid(who)::text || g)::uuid, test.uid(who),
         case when g % 3 = 0 and who in ('alice', 'bob')
              then test.uid(case who when 'alice' then 'A' else 'B' end) end,
         'https://site' || (g % 50) || '.example/' || g, 'Card ' || g,
         array['tag' || (g % 7)], (array['link', 'article', 'note'])[1 + g % 3], g % 10 = 0,
         timestamptz '2026-01-01Z' - make_interval(mins => g),
         case when g % 20 = 0 then now() end,
         case when g % 15 = 0 then timestamp '2026-06-01' + make_interval(hours => g) end
    from generate_series(1, 1000) as g,
         unnest(array['alice', 'bob', 'carol', 'dave', 'erin', 'frank', 'grace', 'heidi', 'ivan',
                      'judy']) as who;
  insert into public.notes (bookmark_id, user_id, content)
  select b.id, b.user_id, 'note' from public.bookmarks b where b.user_id = test.uid('alice') limit 500;
  insert into public.highlights (bookmark_id, user_id, text)
  select b.id, b.user_id, 'text' from public.bookmarks b where b.user_id = test.uid('alice') limit 500;
  insert into public.auto_tag_rules (user_id, name)
  select test.uid('alice'), 'rule ' || g from generate_series(1, 50) as g;
  analyze public.bookmarks;
  analyze public.collections;
  analyze public.collection_collaborators;
  analyze public.notes;
  analyze public.highlights;
  analyze public.auto_tag_rules;
end
$$;

do $$
declare
  card uuid := md5(test.uid('alice')::text || 1)::uuid;
  c record;
  plan jsonb;
  live text := 't.deleted_at is null';
  newest text[] := array['created_at', 'id'];
  newest_first text[] := array['desc nulls last', 'asc'];
begin
  for c in
    select * from (values
      ('all cards', pg_temp.page_keys('bookmarks', live, newest, newest_first, 50, 500)),
      ('deep page', pg_temp.page_keys('bookmarks', live, newest, newest_first, 50, 900)),
      ('favourites', pg_temp.page_keys('bookmarks', live || ' and t.is_favorite = true', newest,
                                       newest_first, 50, 0)),
      ('collection', pg_temp.page_keys('bookmarks', live || ' and t.collection_id = '
                                       || quote_literal(test.uid('B')), newest, newest_first, 50, 0)),
      ('unsorted', pg_temp.page_keys('bookmarks', live || ' and t.collection_id is null', newest,
                                     newest_first, 50, 0)),
      ('links', pg_temp.page_keys('bookmarks', live || ' and t.type = ''link''', newest,
                                  newest_first, 50, 0)),
      ('without notes', pg_temp.page_keys('bookmarks', live || ' and t.type <> ''note''', newest,
                                          newest_first, 50, 0)),
      ('tagged', pg_temp.page_keys('bookmarks', live || ' and t.tags @> ''{tag3}''', newest,
                                   newest_first, 50, 0)),
      ('by title', pg_temp.page_keys('bookmarks', live, array['title', 'id'],
                                     array['asc nulls last', 'asc'], 50, 0)),
      ('by address', pg_temp.page_keys('bookmarks', live, array['domain', 'id'],
                                       array['desc nulls last', 'asc'], 50, 0)),
      ('by update', pg_temp.page_keys('bookmarks', live, array['updated_at', 'id'],
                                      array['desc nulls last', 'asc'], 50, 0)),
      -- The chunks of the unpaged reads go by id: the first, and the one after a given id.
      ('section counts', pg_temp.page_keys('bookmarks', live, array['id'], array['asc'], 1000, 0)),
      ('section counts, next chunk',
       pg_temp.page_keys('bookmarks', live || ' and t.id > ' || quote_literal(card), array['id'],
                         array['asc'], 1000, 0)),
      ('trash', pg_temp.page_keys('bookmarks', 't.deleted_at is not null', array['deleted_at', 'id'],
                                  array['desc nulls last', 'asc'], 1000, 0)),
      ('reminders', pg_temp.page_keys('bookmarks', live || ' and t.remind_at is not null and '
                                      || 't.remind_at >= ''2026-06-01'' and t.user_id = '
                                      || quote_literal(test.uid('alice')), array['remind_at', 'id'],
                                      array['asc', 'asc'], 1000, 0)),
      ('collections', 'select * from public.collections order by sort_order limit 1000'),
      ('members', 'select * from public.collection_collaborators where collection_id = '
                  || quote_literal(test.uid('A'))),
      ('notes', 'select * from public.notes where bookmark_id = ' || quote_literal(card)
                || ' order by created_at desc nulls last'),
      ('highlights', 'select * from public.highlights where bookmark_id = ' || quote_literal(card)
                     || ' order by created_at desc nulls last'),
      ('attachments', 'select * from public.bookmark_attachments where bookmark_id = '
                      || quote_literal(card) || ' order by created_at'),
      ('auto-tag rules', 'select * from public.auto_tag_rules order by sort_order, created_at'))
      as v (list, query)
  loop
    perform test.act_as('alice');
    perform set_config('enable_seqscan', 'off', true);
    execute 'explain (format json) ' || c.query into plan;
    -- An index read without a condition is only accepted when it is partial (it then holds
    -- just the rows of its predicate, say the favourites, which is what the list asks for).
    perform test.ok(jsonb_path_exists(plan, '$.** ? (@."Node Type" like_regex "Index")')
                    and not jsonb_path_exists(plan, '$.** ? (@."Node Type" == "Seq Scan")')
                    and not exists (
                      select 1
                        from jsonb_path_query(plan, '$.** ? (@."Node Type" like_regex "Index"
                                                             && !exists(@."Index Cond"))."Index Name"')
                               as whole (name)
                        join pg_catalog.pg_class i on i.relname = whole.name #>> '{}'
                        join pg_catalog.pg_index x on x.indexrelid = i.oid
                       where x.indpred is null),
                    c.list || ' is read through index conditions: ' || plan::text);
  end loop;
end
$$;
