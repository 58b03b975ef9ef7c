-- Membership changes reach the realtime feed: the local server's notifications, and the
-- publication the hosted service reads. Removals carry the whole old row, so the removed
-- member's own filter (user_id) still matches them.

select set_config('test.connstr', :'connstr', false);

do $$
begin
  perform test.ok(exists (select 1 from pg_publication_tables
                           where pubname = 'supabase_realtime' and schemaname = 'public'
                             and tablename = 'collection_collaborators'),
                  'memberships are in the realtime publication');
  perform test.eq((select relreplident from pg_class
                    where oid = 'public.collection_collaborators'::regclass)::text,
                  'f', 'deletions log the whole old row');

  perform test.make_user('owner');
  perform test.make_user('member');
  perform test.make_user('joiner');
  perform test.make_user('ghost');
  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('S'), test.uid('owner'), 'Shared');

  perform test.dblink_connect('listener', current_setting('test.connstr'));
  perform test.dblink_exec('listener', 'listen realtime_changes');
end
$$;

-- A change that is rolled back is never announced.
do $$
begin
  perform test.act_as('owner');
  begin
    perform public.invite_collaborator(test.uid('S'), test.email('ghost'), 'viewer');
    raise exception 'undo';
  exception when others then
    null;
  end;
end
$$;

do $$
begin
  perform test.act_as('owner');
  perform public.invite_collaborator(test.uid('S'), test.email('member'), 'viewer');
end
$$;

do $$
begin
  perform test.act_as('owner');
  perform public.invite_collaborator(test.uid('S'), test.email('member'), 'editor');
end
$$;

do $$
begin
  perform test.act_as('owner');
  perform public.remove_collaborator(test.uid('S'), test.uid('member'));
  perform set_config('test.link', public.create_invite_link(test.uid('S'), 'viewer', 7), false);
end
$$;

do $$
begin
  perform test.act_as('joiner');
  perform public.accept_invite(current_setting('test.link'));
end
$$;

-- The owner deletes the collection: the joiner's membership goes with it.
do $$
begin
  perform test.act_as('owner');
  delete from public.collections where id = test.uid('S');
end
$$;

do $$
declare
  got jsonb[] := '{}';
  n record;
  tries integer := 0;
  seen text;
begin
  while pg_catalog.cardinality(got) < 5 and tries < 500 loop
    for n in select * from test.dblink_get_notify('listener') loop
      got := got || n.extra::jsonb;
    end loop;
    if pg_catalog.cardinality(got) < 5 then
      tries := tries + 1;
      perform pg_sleep(0.01);
    end if;
  end loop;
  perform pg_sleep(0.05);
  for n in select * from test.dblink_get_notify('listener') loop
    got := got || n.extra::jsonb;
  end loop;
  perform test.dblink_disconnect('listener');

  select string_agg(
           concat_ws(' ', e ->> 'type',
             case coalesce(e -> 'record' ->> 'user_id', e -> 'old_record' ->> 'user_id')
               when test.uid('member')::text then 'member'
               when test.uid('joiner')::text then 'joiner'
               when test.uid('ghost')::text then 'ghost'
             end,
             e -> 'record' ->> 'role',
             e -> 'old_record' ->> 'role'),
           ', ' order by ord)
    into seen
    from unnest(got) with ordinality as t (e, ord);
  perform test.eq(seen,
    'INSERT member viewer, UPDATE member editor viewer, DELETE member editor, '
      || 'INSERT joiner viewer, DELETE joiner viewer',
    'announced membership changes');

  perform test.ok((select bool_and(e ->> 'schema' = 'public'
                                   and e ->> 'table' = 'collection_collaborators'
                                   and e ->> 'commit_timestamp'
                                         ~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$'
                                   and coalesce(e -> 'record', e -> 'old_record') ->> 'collection_id'
                                         = test.uid('S')::text)
                     from unnest(got) as e),
                  'every message names the table, the time and the collection');
end
$$;
