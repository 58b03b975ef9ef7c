-- Invite links: creation, what anyone may learn of one, and the once-only acceptance.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('first');
  perform test.make_user('second');

  perform test.act_admin();
  insert into public.collections (id, user_id, name, color)
  values (test.uid('S'), test.uid('owner'), 'Shared', '#ef4444');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('S'), test.uid('editor'), 'editor'),
    (test.uid('S'), test.uid('viewer'), 'viewer');
end
$$;

-- Creating: the owner only, random URL-safe tokens, four lifetimes.
do $$
declare
  c record;
  made text;
  tokens text[] := '{}';
begin
  perform test.act_as('owner');
  for c in select * from (values (1), (7), (30), (90), (null)) as v (days) loop
    made := public.create_invite_link(test.uid('S'), 'viewer', c.days);
    perform test.ok(made ~ '^[A-Za-z0-9_-]{32}$', 'token is URL-safe: ' || made);
    tokens := tokens || made;
    perform test.act_admin();
    perform test.eq((select expires_at from public.collection_invites i where i.token = made),
                    now() + make_interval(days => coalesce(c.days, 7)),
                    'expiry of a link for ' || coalesce(c.days::text, 'default') || ' days');
    perform test.act_as('owner');
  end loop;
  perform test.eq((select count(distinct t) from unnest(tokens) as t), 5::bigint, 'tokens differ');

  for c in select * from (values (0), (2), (365), (-7)) as v (days) loop
    perform test.fails(format('select public.create_invite_link(%L, ''viewer'', %s)', test.uid('S'), c.days),
                       '22023', 'a link for ' || c.days || ' days');
  end loop;
  perform test.fails(format('select public.create_invite_link(%L, ''owner'', 7)', test.uid('S')),
                     '22023', 'a link with an unknown role');

  perform test.act_as('editor');
  perform test.fails(format('select public.create_invite_link(%L, ''editor'', 7)', test.uid('S')),
                     '42501', 'an editor creates a link');
  perform test.act_anon();
  perform test.fails(format('select public.create_invite_link(%L, ''editor'', 7)', test.uid('S')),
                     '42501', 'anon creates a link');
  perform test.fails('select * from public.collection_invites', '42501', 'anon reads the links');
  perform test.act_as('owner');
  perform test.fails('select * from public.collection_invites', '42501', 'the owner reads the links');
end
$$;

-- The life of one link, seen by an anonymous visitor and by those who accept it.
do $$
declare
  link text;
  info record;
begin
  perform test.act_as('owner');
  link := public.create_invite_link(test.uid('S'), 'editor', 7);

  perform test.act_anon();
  select * into info from public.get_invite_info(link);
  perform test.eq(info.collection_id, test.uid('S'), 'invite collection');
  perform test.eq(info.collection_name || ' ' || info.collection_color || ' ' || info.role || ' '
                    || info.status, 'Shared #ef4444 editor valid', 'invite details');
  perform test.eq(test.rows('select 1 from public.get_invite_info(''unknown-token'')'), 0::bigint,
                  'an unknown token');
  perform test.eq(test.rows('select 1 from public.get_invite_info(null)'), 0::bigint, 'no token');
  perform test.fails(format('select public.accept_invite(%L)', link), '42501', 'anon accepts');

  -- The owner, and a member who already has that access, get the collection without
  -- spending the link.
  perform test.act_as('owner');
  perform test.eq(public.accept_invite(link), test.uid('S'), 'the owner opens their own link');
  perform test.act_as('editor');
  perform test.eq(public.accept_invite(link), test.uid('S'), 'an editor opens an editor link');
  perform test.act_anon();
  perform test.eq((select status from public.get_invite_info(link)), 'valid',
                  'status after the owner and an editor opened it');

  perform test.act_as('first');
  perform test.eq(public.accept_invite(link), test.uid('S'), 'accepting returns the collection');
  perform test.act_as('second');
  perform test.fails(format('select public.accept_invite(%L)', link), 'P0001', 'accepting a used link');

  perform test.act_admin();
  perform test.eq(
    (select string_agg(u.email || ':' || m.role, ',' order by u.email)
       from public.collection_collaborators m join auth.users u on u.id = m.user_id
      where m.collection_id = test.uid('S') and m.user_id in (test.uid('first'), test.uid('second'))),
    test.email('first') || ':editor', 'members after one link was accepted twice');
  perform test.eq((select used_by from public.collection_invites i where i.token = link),
                  test.uid('first'), 'who spent the link');

  perform test.act_anon();
  perform test.eq((select status from public.get_invite_info(link)), 'used', 'status of a spent link');
  perform test.act_as('first');
  perform test.fails(format('select public.accept_invite(%L)', link), 'P0001',
                     'accepting one''s own spent link again');
end
$$;

-- Expired links are refused; a used link says "used" even after it expired.
do $$
declare
  fresh text;
  spent text;
begin
  perform test.act_as('owner');
  fresh := public.create_invite_link(test.uid('S'), 'viewer', 1);
  spent := public.create_invite_link(test.uid('S'), 'viewer', 1);
  perform test.act_as('second');
  perform public.accept_invite(spent);

  perform test.act_admin();
  update public.collection_invites set expires_at = now() - interval '1 second'
   where token in (fresh, spent);

  perform test.act_anon();
  perform test.eq((select status from public.get_invite_info(fresh)), 'expired', 'an expired link');
  perform test.eq((select status from public.get_invite_info(spent)), 'used', 'a spent, expired link');
  perform test.act_as('first');
  perform test.fails(format('select public.accept_invite(%L)', fresh), 'P0001', 'accepting an expired link');
end
$$;

-- A viewer accepting an editor link is promoted and spends it; an editor accepting a
-- viewer link stays an editor.
do $$
declare
  upgrade text;
  downgrade text;
begin
  perform test.act_as('owner');
  upgrade := public.create_invite_link(test.uid('S'), 'editor', 7);
  downgrade := public.create_invite_link(test.uid('S'), 'viewer', 7);

  perform test.act_as('viewer');
  perform public.accept_invite(upgrade);
  perform test.act_as('editor');
  perform public.accept_invite(downgrade);

  perform test.act_admin();
  perform test.eq(
    (select string_agg(role, ',' order by role) from public.collection_collaborators
      where collection_id = test.uid('S') and user_id in (test.uid('viewer'), test.uid('editor'))),
    'editor,editor', 'roles after accepting');
  perform test.eq((select used_by from public.collection_invites where token = upgrade),
                  test.uid('viewer'), 'a promotion spends the link');
  perform test.eq((select used_by from public.collection_invites where token = downgrade),
                  null::uuid, 'a link that grants nothing new stays unspent');

  -- Links die with their collection.
  delete from public.collections where id = test.uid('S');
  perform test.act_anon();
  perform test.eq(test.rows(format('select 1 from public.get_invite_info(%L)', downgrade)), 0::bigint,
                  'a link to a deleted collection');
end
$$;
