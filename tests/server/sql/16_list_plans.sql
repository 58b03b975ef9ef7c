-- Every list the client reads can be served from indexes under the read policies: planned
-- as a signed-in user (the policies apply), no list is left with a scan of the whole table.
-- Sequential scans are priced out, so a plan that still holds one has no index path at all,
-- as a policy testing membership row by row (a hashed subplan) had; and every index scan
-- must have a condition, since walking a whole index reads the whole table too.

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
  live text := 'select id from public.bookmarks where deleted_at is null ';
begin
  for c in
    select * from (values
      ('all cards', live || 'order by created_at desc nulls last, id limit 50 offset 500'),
      ('favourites', live || 'and is_favorite = true order by created_at desc nulls last, id limit 50'),
      ('collection', live || 'and collection_id = ' || quote_literal(test.uid('B'))
                          || ' order by created_at desc nulls last, id limit 50'),
      ('unsorted', live || 'and collection_id is null order by created_at desc nulls last, id limit 50'),
      ('links', live || 'and type = ''link'' order by created_at desc nulls last, id limit 50'),
      ('without notes', live || 'and type <> ''note'' order by created_at desc nulls last, id limit 50'),
      ('tagged', live || 'and tags @> ''{tag3}'' order by created_at desc nulls last, id limit 50'),
      ('by title', live || 'order by title asc nulls last, id limit 50'),
      ('by address', live || 'order by domain desc nulls last, id limit 50'),
      ('by update', live || 'order by updated_at desc nulls last, id limit 50'),
      ('section counts', 'select is_favorite, collection_id, type from public.bookmarks '
                         'where deleted_at is null order by id limit 1000'),
      ('trash', 'select id from public.bookmarks where deleted_at is not null '
                'order by deleted_at desc nulls last, id limit 1000'),
      ('reminders', live || 'and remind_at is not null and remind_at >= ''2026-06-01'' and user_id = '
                         || quote_literal(test.uid('alice')) || ' order by remind_at, id limit 1000'),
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
    -- just the rows of its predicate, say the favourites, which is what the list asks for) or
    -- the primary key walked in the order asked for, which stops after the chunk's rows.
    perform test.ok(jsonb_path_exists(plan, '$.** ? (@."Node Type" like_regex "Index")')
                    and not jsonb_path_exists(plan, '$.** ? (@."Node Type" == "Seq Scan")')
                    and not exists (
                      select 1
                        from jsonb_path_query(plan, '$.** ? (@."Node Type" like_regex "Index"
                                                             && !exists(@."Index Cond"))."Index Name"')
                               as whole (name)
                        join pg_catalog.pg_class i on i.relname = whole.name #>> '{}'
                        join pg_catalog.pg_index x on x.indexrelid = i.oid
                       where x.indpred is null and not x.indisprimary),
                    c.list || ' is read through index conditions: ' || plan::text);
  end loop;
end
$$;
