-- Two sessions nest two collections into each other at the same moment (A under B, B
-- under A). Each move alone is fine; together they would form a cycle that neither
-- session sees. The second must wait for the first and then be refused.

select set_config('test.connstr', :'connstr', false);

do $$
begin
  perform test.make_user('owner');
  perform test.act_admin();
  insert into public.collections (id, user_id, name) values
    (test.uid('A'), test.uid('owner'), 'A'),
    (test.uid('B'), test.uid('owner'), 'B');
end
$$;

do $test$
declare
  nest constant text := $n$do $x$ begin
      perform test.act_as('owner');
      update public.collections set parent_id = test.uid(%L) where id = test.uid(%L);
    end $x$$n$;
  second_pid integer;
  waits integer := 0;
  outcome text;
begin
  perform test.dblink_connect('one', current_setting('test.connstr'));
  perform test.dblink_connect('two', current_setting('test.connstr'));
  perform test.dblink_exec('one', format('set test.salt = %L', current_setting('test.salt')));
  perform test.dblink_exec('two', format('set test.salt = %L', current_setting('test.salt')));
  select pid into second_pid from test.dblink('two', 'select pg_backend_pid()') as t (pid integer);

  perform test.dblink_exec('one', 'begin');
  perform test.dblink_exec('one', format(nest, 'B', 'A'));
  perform test.dblink_send_query('two', format(nest, 'A', 'B'));
  while not exists (select 1 from pg_locks where pid = second_pid and not granted) loop
    waits := waits + 1;
    if waits > 1000 then
      raise exception 'FAILED: the second move never waited for the first';
    end if;
    perform pg_sleep(0.01);
  end loop;

  perform test.dblink_exec('one', 'commit');
  perform * from test.dblink_get_result('two', false) as t (status text);
  outcome := test.dblink_error_message('two');
  perform * from test.dblink_get_result('two', false) as t (status text);
  perform test.dblink_disconnect('one');
  perform test.dblink_disconnect('two');

  perform test.ok(outcome like '%nested inside itself%', 'the second move was refused: ' || outcome);
  perform test.eq(
    (select string_agg(c.name || '<' || coalesce(p.name, '-'), ',' order by c.name)
       from public.collections c left join public.collections p on p.id = c.parent_id
      where c.id in (test.uid('A'), test.uid('B'))),
    'A<B,B<-', 'parents after two simultaneous moves');
end
$test$;
