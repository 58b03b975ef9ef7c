-- Two users accept the same invite link at the same moment: exactly one wins. The first
-- acceptance is held open in its own session while the second one is sent from another;
-- the test waits until the second is blocked on the first before letting the first
-- commit, so the interleaving is forced rather than hoped for.

select set_config('test.connstr', :'connstr', false);

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('first');
  perform test.make_user('second');
  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('S'), test.uid('owner'), 'Shared');
  perform test.act_as('owner');
  perform set_config('test.link', public.create_invite_link(test.uid('S'), 'viewer', 7), false);
end
$$;

do $test$
declare
  link constant text := current_setting('test.link');
  accept constant text :=
    $a$do $x$ begin perform test.act_as(%L); perform public.accept_invite(%L); end $x$$a$;
  second_pid integer;
  waits integer := 0;
  outcome text;
begin
  perform test.dblink_connect('first', current_setting('test.connstr'));
  perform test.dblink_connect('second', current_setting('test.connstr'));
  perform test.dblink_exec('first', format('set test.salt = %L', current_setting('test.salt')));
  perform test.dblink_exec('second', format('set test.salt = %L', current_setting('test.salt')));
  select pid into second_pid
    from test.dblink('second', 'select pg_backend_pid()') as t (pid integer);

  -- The first acceptance spends the token but does not commit yet.
  perform test.dblink_exec('first', 'begin');
  perform test.dblink_exec('first', format(accept, 'first', link));

  -- The second one runs meanwhile and must wait for the first.
  perform test.dblink_send_query('second', format(accept, 'second', link));
  while not exists (select 1 from pg_locks where pid = second_pid and not granted) loop
    waits := waits + 1;
    if waits > 1000 then
      raise exception 'FAILED: the second acceptance never waited for the first';
    end if;
    perform pg_sleep(0.01);
  end loop;

  perform test.dblink_exec('first', 'commit');
  perform * from test.dblink_get_result('second', false) as t (status text);
  outcome := test.dblink_error_message('second');
  perform * from test.dblink_get_result('second', false) as t (status text);
  perform test.dblink_disconnect('first');
  perform test.dblink_disconnect('second');

  perform test.ok(outcome like '%already been used%', 'the second acceptance failed: ' || outcome);
  perform test.eq(
    (select string_agg(u.email, ',') from public.collection_collaborators m
       join auth.users u on u.id = m.user_id where m.collection_id = test.uid('S')),
    test.email('first'), 'members after two simultaneous acceptances');
  perform test.eq((select used_by from public.collection_invites where token = link),
                  test.uid('first'), 'who spent the link');
end
$test$;
