-- Publishing and sharing procedures.
--
-- Owner-only actions (publish, unpublish, list, invite, remove, create links) answer a
-- missing collection and someone else's collection with the same refusal, so they reveal
-- nothing about collections the caller cannot see. Only get_public_collection and
-- get_invite_info answer anonymous callers.

-- The signed-in user, who must own the collection.
create function private.require_owner(p_collection uuid)
  returns uuid
  language plpgsql stable
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  if not exists (select 1 from public.collections c
                  where c.id = p_collection and c.user_id = uid) then
    raise exception 'Only the owner of this collection can do that' using errcode = '42501';
  end if;
  return uid;
end
$$;

create function private.require_role(p_role text)
  returns void
  language plpgsql immutable
  set search_path = ''
  as $$
begin
  if p_role is null or p_role not in ('viewer', 'editor') then
    raise exception 'A role is either viewer or editor' using errcode = '22023';
  end if;
end
$$;

-- Publishes the collection and returns its slug. A collection that is already public
-- keeps its slug; after unpublishing, publishing again gives a new one.
create function public.make_collection_public(collection_id uuid)
  returns text
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_owner(make_collection_public.collection_id);
  slug text;
  attempts integer := 0;
begin
  select c.public_slug into slug
    from public.collections c
   where c.id = make_collection_public.collection_id and c.user_id = uid
     for update;
  if slug is not null then
    return slug;
  end if;

  loop
    slug := private.random_token(12);
    begin
      update public.collections c
         set is_public = true, public_slug = slug
       where c.id = make_collection_public.collection_id;
      return slug;
    exception when unique_violation then
      attempts := attempts + 1;
      if attempts >= 5 then
        raise;
      end if;
    end;
  end loop;
end
$$;

-- Unpublishes the collection and forgets its slug, so old links stop working.
create function public.make_collection_private(collection_id uuid)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_owner(make_collection_private.collection_id);
begin
  update public.collections c
     set is_public = false, public_slug = null
   where c.id = make_collection_private.collection_id and c.user_id = uid;
end
$$;

-- A published collection and its live cards, or NULL. What the page needs and no more:
-- the owner's id and the parent are left out (the reader takes an empty owner id), and
-- neither files, notes nor note-type cards are passed on.
create function public.get_public_collection(p_slug text)
  returns json
  language sql stable security definer
  set search_path = ''
  as $$
    select pg_catalog.json_build_object(
             'collection', pg_catalog.json_build_object(
               'id', c.id,
               'user_id', '',
               'parent_id', null,
               'name', c.name,
               'description', c.description,
               'icon', c.icon,
               'color', c.color,
               'sort_order', c.sort_order,
               'is_public', c.is_public,
               'public_slug', c.public_slug,
               'view_mode', c.view_mode,
               'created_at', c.created_at,
               'updated_at', c.updated_at),
             'bookmarks', coalesce(
               (select pg_catalog.json_agg(pg_catalog.json_build_object(
                         'id', b.id,
                         'url', b.url,
                         'title', b.title,
                         'description', b.description,
                         'cover_image_url', b.cover_image_url,
                         'favicon_url', b.favicon_url,
                         'type', b.type,
                         'tags', b.tags,
                         'sort_order', b.sort_order,
                         'domain', b.domain,
                         'created_at', b.created_at)
                       order by b.sort_order, b.created_at desc, b.id)
                  from public.bookmarks b
                 where b.collection_id = c.id
                   and b.deleted_at is null
                   and b.type <> 'note'),
               '[]'::json))
      from public.collections c
     where c.public_slug = p_slug
       and c.is_public
  $$;

-- The members of one of the caller's collections (the owner is not listed).
create function public.list_collaborators(p_collection_id uuid)
  returns table (user_id uuid, email text, role text, created_at timestamptz)
  language plpgsql stable security definer
  set search_path = ''
  as $$
begin
  perform private.require_owner(p_collection_id);
  return query
    select m.user_id, coalesce(u.email::text, ''), m.role, m.created_at
      from public.collection_collaborators m
           left join auth.users u on u.id = m.user_id
     where m.collection_id = p_collection_id
     order by m.created_at, u.email;
end
$$;

-- Adds a registered user to one of the caller's collections, or changes their role, and
-- returns that membership. An unknown address or the caller's own is refused; the client
-- then falls back to an invite link.
create function public.invite_collaborator(p_collection_id uuid, p_email text, p_role text)
  returns table (user_id uuid, email text, role text, created_at timestamptz)
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_owner(p_collection_id);
  invitee uuid;
  invitee_email text;
begin
  perform private.require_role(p_role);
  select u.id, u.email::text into invitee, invitee_email
    from auth.users u
   where pg_catalog.lower(u.email) = pg_catalog.lower(pg_catalog.btrim(p_email));
  if invitee is null then
    raise exception 'No user is registered with this e-mail address';
  end if;
  if invitee = uid then
    raise exception 'The owner of a collection cannot be invited to it' using errcode = '22023';
  end if;

  insert into public.collection_collaborators as m (collection_id, user_id, role, invited_by)
  values (p_collection_id, invitee, p_role, uid)
  on conflict on constraint collection_collaborators_pkey
  do update set role = excluded.role;

  return query
    select m.user_id, coalesce(invitee_email, ''), m.role, m.created_at
      from public.collection_collaborators m
     where m.collection_id = p_collection_id and m.user_id = invitee;
end
$$;

create function public.remove_collaborator(p_collection_id uuid, p_user_id uuid)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  perform private.require_owner(p_collection_id);
  delete from public.collection_collaborators m
   where m.collection_id = p_collection_id and m.user_id = p_user_id;
end
$$;

-- A new one-time invite link token (192 random bits, URL-safe) valid for 1, 7, 30 or 90
-- days. Earlier links stay valid.
create function public.create_invite_link(
    p_collection_id uuid, p_role text, p_ttl_days integer default 7)
  returns text
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_owner(p_collection_id);
  lifetime constant integer := coalesce(p_ttl_days, 7);
  new_token constant text := private.random_token(24);
begin
  perform private.require_role(p_role);
  if lifetime not in (1, 7, 30, 90) then
    raise exception 'An invite link lasts 1, 7, 30 or 90 days' using errcode = '22023';
  end if;
  insert into public.collection_invites (token, collection_id, role, created_by, expires_at)
  values (new_token, p_collection_id, p_role, uid,
          now() + pg_catalog.make_interval(days => lifetime));
  return new_token;
end
$$;

-- What an invite link grants; no row for an unknown token. "used" wins over "expired".
create function public.get_invite_info(p_token text)
  returns table (collection_id uuid, collection_name text, collection_color text,
                 role text, status text)
  language sql stable security definer
  set search_path = ''
  as $$
    select i.collection_id,
           c.name,
           c.color,
           i.role,
           case
             when i.used_at is not null then 'used'
             when i.expires_at <= now() then 'expired'
             else 'valid'
           end
      from public.collection_invites i
           join public.collections c on c.id = i.collection_id
     where i.token = p_token
  $$;

-- Joins the caller to the invite's collection and returns the collection's id.
-- The token is spent by a single conditional update, so of concurrent acceptances
-- exactly one wins and the others find it used. Callers who already have the access it
-- grants (the owner, or a member with that role or more) get the id without spending
-- the token, which stays usable for the person it was meant for.
create function public.accept_invite(p_token text)
  returns uuid
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
  invite record;
  member_role text;
begin
  select i.collection_id, i.role, i.created_by, i.used_at, i.expires_at, c.user_id as owner_id
    into invite
    from public.collection_invites i
         join public.collections c on c.id = i.collection_id
   where i.token = p_token;
  if not found then
    raise exception 'This invite link does not exist';
  end if;
  if invite.owner_id = uid then
    return invite.collection_id;
  end if;
  if invite.used_at is not null then
    raise exception 'This invite link has already been used';
  end if;
  if invite.expires_at <= now() then
    raise exception 'This invite link has expired';
  end if;

  select m.role into member_role
    from public.collection_collaborators m
   where m.collection_id = invite.collection_id and m.user_id = uid;
  if member_role = 'editor' or member_role = invite.role then
    return invite.collection_id;
  end if;

  update public.collection_invites i
     set used_at = now(), used_by = uid
   where i.token = p_token
     and i.used_at is null
     and i.expires_at > now();
  if not found then
    raise exception 'This invite link has already been used';
  end if;

  insert into public.collection_collaborators as m (collection_id, user_id, role, invited_by)
  values (invite.collection_id, uid, invite.role, invite.created_by)
  on conflict on constraint collection_collaborators_pkey
  do update set role = case when excluded.role = 'editor' then 'editor' else m.role end;
  return invite.collection_id;
end
$$;

create function public.leave_collaboration(p_collection_id uuid)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  delete from public.collection_collaborators m
   where m.collection_id = p_collection_id and m.user_id = uid;
end
$$;

-- The collections shared with the caller, by name.
create function public.get_shared_with_me()
  returns table (collection_id uuid, name text, color text, icon text, role text,
                 owner_email text, joined_at timestamptz)
  language plpgsql stable security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  return query
    select m.collection_id, c.name, c.color, c.icon, m.role,
           coalesce(u.email::text, ''), m.created_at
      from public.collection_collaborators m
           join public.collections c on c.id = m.collection_id
           left join auth.users u on u.id = c.user_id
     where m.user_id = uid
       and c.user_id <> uid
     order by pg_catalog.lower(c.name), m.collection_id;
end
$$;

revoke all on function private.require_owner(uuid) from public;
revoke all on function private.require_role(text) from public;

revoke all on function
  public.make_collection_public(uuid),
  public.make_collection_private(uuid),
  public.get_public_collection(text),
  public.list_collaborators(uuid),
  public.invite_collaborator(uuid, text, text),
  public.remove_collaborator(uuid, uuid),
  public.create_invite_link(uuid, text, integer),
  public.get_invite_info(text),
  public.accept_invite(text),
  public.leave_collaboration(uuid),
  public.get_shared_with_me()
  from public, anon, authenticated;

grant execute on function
  public.make_collection_public(uuid),
  public.make_collection_private(uuid),
  public.list_collaborators(uuid),
  public.invite_collaborator(uuid, text, text),
  public.remove_collaborator(uuid, uuid),
  public.create_invite_link(uuid, text, integer),
  public.accept_invite(text),
  public.leave_collaboration(uuid),
  public.get_shared_with_me()
  to authenticated;

grant execute on function public.get_public_collection(text), public.get_invite_info(text)
  to anon, authenticated;
